#include "platform/web/WebDriver.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/openal/OpenALBackend.h"
#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/devices/Input.h"
#include "platform/devices/InputBindings.h"
#include "platform/loop/Engine.h"
#include "platform/loop/HeadlessDriver.h"
#include "platform/loop/Telemetry.h"
#include "platform/render/RenderScale.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/AircraftTags.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/web/WebInput.h"

namespace aloft {

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr float kFixedStep = 1.0f / 60.0f;

// Everything one page's flight holds, for the life of the page.
struct WebRun {
    WebOptions options;
    Input input;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<WebInput> webInput;
    std::unique_ptr<AudioBackend> audio;
    std::unique_ptr<GlRenderer> renderer;
    RenderScale renderScale;
    std::unique_ptr<Engine> engine;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    int width = 1, height = 1;
    bool started = false;  // the first frame is drawn, then the flight waits for "start"
    double last = 0.0;
    long long frames = 0;
    // Frame times for the page's benchmark: the whole frame's work and the interval.
    double workSum = 0.0, workMax = 0.0;
    long long workCount = 0;
    std::string reply;
};

WebRun* gRun = nullptr;

RenderScale::Quality StoredQuality(const SettingsStore& settings) {
    return RenderScale::Parse(settings.GetString(RenderScale::kSettingKey));
}

// The canvas's backing store follows its CSS size times the screen's pixel ratio.
void FitCanvas(WebRun& run) {
    double cssW = 0.0, cssH = 0.0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    // Every pixel of the screen: the HUD's canvases scale with its height, and the renderer
    // draws the 3D view at less than full scale when frames run over their time.
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    if (w != run.width || h != run.height) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        run.width = w;
        run.height = h;
    }
    run.webInput->SetViewSize(cssH, cssH > 0.0 ? h / cssH : ratio);
    Canvas::SetScreenSize(static_cast<float>(w), static_cast<float>(h));
}

void Frame(void* arg) {
    WebRun& run = *static_cast<WebRun*>(arg);
    if (!run.started && run.frames > 0) return;
    if (run.options.frames >= 0 && run.frames >= run.options.frames) return;
    const double start = emscripten_get_now() / 1000.0;
    const double interval = run.last > 0.0 ? start - run.last : kFixedStep;
    run.last = start;
    FitCanvas(run);
    if (!run.options.fixedStep) run.renderScale.SetQuality(StoredQuality(*run.settings));
    const int reloads = run.engine->reloadCount();
    try {
        run.engine->Frame(run.options.fixedStep ? kFixedStep : static_cast<float>(interval));
    } catch (const std::exception& e) {
        std::cerr << "aloft: run failed: " << e.what() << "\n";
        emscripten_cancel_main_loop();
        return;
    }
    if (run.engine->quitRequested()) {
        // A page cannot close itself: it says so and offers to fly again.
        emscripten_cancel_main_loop();
        EM_ASM({
            if (window.aloftStopped) window.aloftStopped();
        });
        return;
    }
    // A restart after a crash starts level, as on the desktop.
    if (run.engine->reloadCount() != reloads) run.webInput->LevelTilt();
    ++run.frames;
    const double work = emscripten_get_now() / 1000.0 - start;
    run.workSum += work;
    run.workMax = std::max(run.workMax, work);
    ++run.workCount;
    // The page's calls only queue the drawing; what it costs shows in the animation frames'
    // pace, as behind a display's vsync. So the whole interval is the frame's work.
    if (!run.options.fixedStep)
        run.renderScale.AddFrame(static_cast<float>(interval), static_cast<float>(interval));
}

std::string Fixed(double v) {
    if (!std::isfinite(v)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

// JSON text: quotes, backslashes and control characters escaped.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

struct ScreenBox {
    float x0, y0, x1, y1;  // drawable pixels, origin bottom-left
};

// Unrotated, as the HUD's rectangles are.
ScreenBox BoxOf(RectTransform& r) {
    const Vec2 size = r.rectSize();
    const Vec2 scale = r.worldScale();
    const Vec2 at = r.worldPosition();
    const Vec2 pivot = r.pivot();
    const float x0 = at.x - pivot.x * size.x * scale.x;
    const float y0 = at.y - pivot.y * size.y * scale.y;
    return {x0, y0, x0 + size.x * scale.x, y0 + size.y * scale.y};
}

// The visible UI graphics that reach past the screen, for the page's layout check.
std::string OffScreen(Scene& scene, int w, int h) {
    std::string list;
    int count = 0;
    for (Graphic* g : Canvas::DrawOrder(scene)) {
        RectTransform* r = g->rectTransform();
        if (r == nullptr || g->color.a <= 0.0f) continue;
        const ScreenBox b = BoxOf(*r);
        constexpr float kSlack = 1.0f;
        if (b.x0 >= -kSlack && b.y0 >= -kSlack && b.x1 <= w + kSlack && b.y1 <= h + kSlack)
            continue;
        if (count++ < 20) list += (list.empty() ? "" : ",") + Quoted(g->node().Path());
    }
    return "[" + list + "]";
}

// Every visible graphic, back to front: its node, its box and, for texts, what it says.
std::string UiList(Scene& scene) {
    std::string list;
    for (Graphic* g : Canvas::DrawOrder(scene)) {
        RectTransform* r = g->rectTransform();
        if (r == nullptr) continue;
        const ScreenBox b = BoxOf(*r);
        list += list.empty() ? "[" : ",";
        list += "{\"path\":" + Quoted(g->node().Path()) + ",\"box\":[" + Fixed(b.x0) + "," +
                Fixed(b.y0) + "," + Fixed(b.x1) + "," + Fixed(b.y1) + "]";
        if (const auto* t = dynamic_cast<const Text*>(g)) list += ",\"text\":" + Quoted(t->text);
        list += "}";
    }
    return list.empty() ? "[]" : list + "]";
}

// One line of JSON about the flight, for the page and its tests.
std::string Status(WebRun& run) {
    std::ostringstream s;
    Engine& e = *run.engine;
    s << "{\"frame\":" << run.frames << ",\"time\":" << Fixed(e.time().time)
      << ",\"reloads\":" << e.reloadCount() << ",\"width\":" << run.width
      << ",\"height\":" << run.height
      << ",\"motionSensor\":" << (run.webInput->hasMotionSensor() ? "true" : "false")
      << ",\"started\":" << (run.started ? "true" : "false")
      << ",\"sound\":" << (run.audio ? "true" : "false")
      << ",\"scale\":" << Fixed(run.renderScale.scale())
      << ",\"frameWorkMs\":" << Fixed(run.workCount ? run.workSum / run.workCount * 1000.0 : 0.0)
      << ",\"frameWorkMaxMs\":" << Fixed(run.workMax * 1000.0);
    // The plain joysticks the page reads (non-standard gamepads), and the one flying.
    const Joysticks& sticks = e.input().joysticks();
    s << ",\"joysticks\":[";
    for (size_t i = 0; i < sticks.devices().size(); ++i) {
        const Joysticks::Device& d = sticks.devices()[i];
        s << (i ? "," : "") << "{\"id\":" << d.id << ",\"guid\":" << Quoted(d.guid)
          << ",\"name\":" << Quoted(d.name) << ",\"axes\":" << d.raw.size() << "}";
    }
    s << "],\"chosenJoystick\":" << sticks.chosenId() << ",\"channelAxes\":[";
    for (int n = 1; n <= JoystickProfile::kChannels; ++n)
        s << (n > 1 ? "," : "") << Fixed(e.input().GetAxis(Joysticks::ChannelAxisName(n)));
    s << "]";
    const Vec3 a = e.input().acceleration();
    s << ",\"acceleration\":[" << Fixed(a.x) << "," << Fixed(a.y) << "," << Fixed(a.z) << "]";
    if (SceneNode* player = FindPlayerAircraft(e.scene())) {
        const Telemetry::Sample m = Telemetry::Measure(e.scene(), *player, nullptr);
        s << ",\"player\":{\"path\":\"" << player->Path() << "\",\"position\":["
          << Fixed(m.position.x) << "," << Fixed(m.position.y) << "," << Fixed(m.position.z)
          << "],\"heading\":" << Fixed(m.heading) << ",\"pitch\":" << Fixed(m.pitch)
          << ",\"bank\":" << Fixed(m.bank) << ",\"airspeed\":" << Fixed(m.airspeed)
          << ",\"channels\":[";
        for (size_t i = 0; i < m.channels.size(); ++i) s << (i ? "," : "") << Fixed(m.channels[i]);
        s << "]}";
    }
    s << ",\"offScreen\":" << OffScreen(e.scene(), run.width, run.height) << "}";
    return s.str();
}

}  // namespace

int StartWeb(const WebOptions& o) {
    auto run = std::make_unique<WebRun>();
    run->options = o;
    try {
        const std::string bindings = DefaultBindingsPath(o.scene);
        if (!bindings.empty()) run->input.SetBindings(InputBindings::FromFile(bindings));
    } catch (const LoadError& e) {
        std::cerr << "aloft: " << e.what() << "\n";
        return 2;
    }
    run->settings = std::make_unique<SettingsStore>(o.settings);

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_TRUE;
    attrs.antialias = EM_FALSE;  // as the desktop window: the renderer draws what it needs
    attrs.alpha = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    run->context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (run->context <= 0) {
        std::cerr << "aloft: no WebGL 2 on this page\n";
        return 1;
    }
    emscripten_webgl_make_context_current(run->context);

    run->webInput = std::make_unique<WebInput>(kCanvas);
    run->renderer = std::make_unique<GlRenderer>();
    run->renderScale.SetQuality(StoredQuality(*run->settings));
    run->engine = std::make_unique<Engine>(run->input, *run->settings, o.seed);
    run->engine->SetInputBackend(run->webInput.get());
    WebRun* r = run.get();
    run->engine->render = [r](Engine& e) {
        r->renderer->Draw(e.scene(), r->width, r->height,
                          r->options.fixedStep ? 1.0f : r->renderScale.scale());
    };
    FitCanvas(*run);
    try {
        run->engine->LoadScene(o.scene);
    } catch (const LoadError& e) {
        std::cerr << "aloft: " << e.what() << "\n";
        return 2;
    }
    std::cout << "Aloft: flying " << o.scene << "\n" << std::flush;
    gRun = run.release();
    // The browser's animation frames: the display's rate, paused while the page is hidden.
    emscripten_set_main_loop_arg(Frame, gRun, 0, EM_FALSE);
    return 0;
}

}  // namespace aloft

// The page's calls into the run: "start" lets the flight go on from its first frame and starts
// the sound (it must come from a tap, or the browser keeps it muted), "level" levels the stand-in
// tilt, "status" answers with a line of JSON about the flight, "ui" with every visible UI graphic
// (path, box in drawable pixels with the origin bottom-left, text). The answer stays valid until
// the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* aloft_web_command(const char* command) {
    using aloft::gRun;
    if (gRun == nullptr) return "{\"error\":\"not running\"}";
    const std::string c = command != nullptr ? command : "";
    gRun->reply = "{}";
    if (c == "start") {
        if (!gRun->started) gRun->last = 0.0;
        gRun->started = true;
    }
    if (c == "start" || c == "sound") {
        if (!gRun->audio) {
            gRun->audio = aloft::OpenALBackend::Create();
            aloft::AudioSystem::SetOutput(gRun->audio.get());
        }
        gRun->reply = gRun->audio ? "{\"sound\":true}" : "{\"sound\":false}";
    } else if (c == "level") {
        gRun->webInput->LevelTilt();
    } else if (c == "status") {
        gRun->reply = aloft::Status(*gRun);
    } else if (c == "ui") {
        gRun->reply = aloft::UiList(gRun->engine->scene());
    } else {
        gRun->reply = "{\"error\":\"unknown command\"}";
    }
    return gRun->reply.c_str();
}
