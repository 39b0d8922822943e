#!/usr/bin/env python3
"""Serves the web build's site folder (make serve-web): the right type for .wasm, and no
caching, so that a rebuilt site shows on the next reload. Usage: serve-web.py SITE [PORT [HOST]]"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.webmanifest': 'application/manifest+json', '.data': 'application/octet-stream'}

    def end_headers(self):
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    host = sys.argv[3] if len(sys.argv) > 3 else '127.0.0.1'
    server = http.server.ThreadingHTTPServer((host, port), functools.partial(Handler, directory=site))
    shown = '127.0.0.1' if host in ('127.0.0.1', '0.0.0.0') else host
    print('Aloft: serving %s on http://%s:%d/ (Ctrl-C stops)' % (site, shown, server.server_address[1]),
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
