#!/usr/bin/env python3
"""Serves the web build's site folder (make serve-web): the right type for .wasm, and no
caching, so that a rebuilt site shows on the next reload. Usage: serve-web.py SITE [PORT [HOST]]"""
import functools
import http.server
import socket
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


def lan_address():
    """The address other machines reach this one by: the one a route to a private network
    would leave from (a UDP socket sends nothing until asked to)."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        try:
            s.connect(('10.255.255.255', 1))
            return s.getsockname()[0]
        except OSError:
            return '127.0.0.1'


def main():
    site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    host = sys.argv[3] if len(sys.argv) > 3 else '127.0.0.1'
    server = http.server.ThreadingHTTPServer((host, port), functools.partial(Handler, directory=site))
    port = server.server_address[1]
    shown = '127.0.0.1' if host in ('127.0.0.1', '0.0.0.0') else host
    print('Aloft: serving %s on http://%s:%d/ (Ctrl-C stops)' % (site, shown, port), flush=True)
    if host == '0.0.0.0':
        print('Aloft: from another device on this network: http://%s:%d/' % (lan_address(), port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
