// Plain joysticks (a transmitter on USB: eight axes, no game-controller mapping) through SDL's
// virtual joysticks: read, calibrated, mapped to the channels, kept per device, unplugged and
// plugged again in flight.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "input/InputManager.h"
#include "platform/devices/Input.h"
#include "platform/devices/InputBindings.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/SdlInput.h"
#include "platform/settings/SettingsStore.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Axis count of the plain devices. SetAll loops up to it, and the first test expects the same
// number of raw values to come back.
constexpr int kAxes = 8;

// SDL axes are signed 16-bit values, from -32768 to 32767, so each sign is scaled by its own limit
// and both -1 and 1 land exactly on an end. 0.5 gives 16383.5, rounded to 16384. A value outside
// -1..1 would not fit the Sint16.
Sint16 Raw(float v) {
    return static_cast<Sint16>(std::lround(v >= 0.0f ? v * 32767.0f : v * 32768.0f));
}

// A virtual device plugged in, and the handle SDL needs to move its axes.
class VirtualDevice {
public:
    // The type decides the shape: a game controller gets 6 axes and 15 buttons, a plain joystick
    // kAxes axes and no buttons.
    VirtualDevice(SDL_JoystickType type, Uint16 product, const char* name) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(type);
        desc.naxes = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? 6 : kAxes;
        desc.nbuttons = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? 15 : 0;
        desc.vendor_id = 0x1209;
        // Tests with two transmitters give them different product numbers, so that their GUIDs
        // differ. Plugging in the same product and name again stands for the same transmitter.
        desc.product_id = product;
        desc.name = name;
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_GE(index_, 0) << SDL_GetError();
        handle_ = SDL_JoystickOpen(index_);
        EXPECT_NE(handle_, nullptr) << SDL_GetError();
    }
    ~VirtualDevice() { Unplug(); }
    // May be called twice: the null handle marks a device already unplugged, so the destructor
    // does nothing after an explicit call. SDL's device indices move up when a lower one goes, so
    // with two devices the later one must be detached first, as reverse destruction does.
    void Unplug() {
        if (!handle_) return;
        SDL_JoystickClose(handle_);
        handle_ = nullptr;
        EXPECT_EQ(SDL_JoystickDetachVirtual(index_), 0) << SDL_GetError();
    }
    // The value reaches an Input with the next Frame, which polls SDL; reading a channel before
    // that gives the old position.
    void Set(int axis, float v) { SDL_JoystickSetVirtualAxis(handle_, axis, Raw(v)); }
    void SetAll(float v) {
        for (int a = 0; a < kAxes; ++a) Set(a, v);
    }
    // The instance id is what Joysticks::Find, Choose and Save take. It comes from the open
    // handle, so it must be read before Unplug, and a device plugged in again gets a new one.
    SDL_JoystickID id() const { return SDL_JoystickInstanceID(handle_); }
    int index() const { return index_; }

private:
    int index_ = -1;
    SDL_Joystick* handle_ = nullptr;
};

class SdlJoystickTest : public ::testing::Test {
protected:
    // Started once for all the tests of the suite. SDL's game controller subsystem brings the
    // joystick subsystem up with it.
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0)
            << SDL_GetError();
    }
    static void TearDownTestSuite() {
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    }
    // SDL's event queue is shared by the whole process. Devices unplugged at the end of one test
    // leave events there that the next test's backend would otherwise read.
    void SetUp() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

    // Takes the pair as arguments so that a test can drive a second Input with its own backend.
    // Poll has to run between BeginFrame and EndEvents, and the axes are read after all three.
    static void Frame(Input& input, SdlInput& backend) {
        input.BeginFrame();
        backend.Poll(input, 0.0);
        input.EndEvents(1.0f / 60.0f);
    }
    void Frame() { Frame(input_, backend_); }
    // Channels count from 1 here but from 0 in a profile: Channel(2) is shaped by
    // profile.channels[1].
    float Channel(int n) const { return input_.GetAxis(Joysticks::ChannelAxisName(n)); }

    Input input_;
    SdlInput backend_;
};

TEST_F(SdlJoystickTest, APlainEightAxisDeviceIsNoGameController) {
    VirtualDevice tx(SDL_JOYSTICK_TYPE_UNKNOWN, 1, "Transmitter");
    EXPECT_FALSE(SDL_IsGameController(tx.index()));
    Frame();
    EXPECT_EQ(backend_.joystickCount(), 1);
    EXPECT_EQ(backend_.controllerCount(), 0);
    const Joysticks::Device* d = input_.joysticks().chosen();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name, "Transmitter");
    EXPECT_EQ(d->raw.size(), static_cast<size_t>(kAxes));
    EXPECT_FALSE(d->guid.empty());
    EXPECT_EQ(d->profile.PresetMode(), 2);  // never seen before
}

// The sticks rest at 0.12 and travel from -0.83 to 0.91 (a worn transmitter), recorded through
// the device's own events.
TEST_F(SdlJoystickTest, CalibratedFromRecordedSweepsTheChannelsReadCentreAndBothEnds) {
    VirtualDevice tx(SDL_JOYSTICK_TYPE_UNKNOWN, 1, "Transmitter");
    tx.SetAll(0.12f);
    Frame();
    Joysticks::Device* d = input_.joysticks().chosen();
    ASSERT_NE(d, nullptr);
    CalibrationSweep sweep;
    // The sweep begins with the sticks at rest, so the frame that brings 0.12 into raw has to come
    // first. The two extremes are passed in the middle of the samples, not at the end.
    sweep.Begin(d->raw);
    for (float v : {0.5f, 0.91f, 0.3f, -0.83f, -0.2f, 0.12f}) {
        tx.SetAll(v);
        Frame();
        sweep.Add(d->raw);
    }
    // Written into the live device's profile, so the next frame already reads through it.
    d->profile.axes = sweep.Finish(d->profile.axes);

    struct Case {
        const char* what;
        float raw;
        float expected[4];  // aileron, elevator, throttle (reversed in mode 2), rudder
    };
    // The two sides need their own scale: from the rest at 0.12 it is 0.79 up to the maximum but
    // 0.95 down to the minimum, and both must read as a full 1. Channel 3 has its signs swapped.
    for (Case c :
         {Case{"at rest", 0.12f, {0, 0, 0, 0}}, Case{"all at the maximum", 0.91f, {1, 1, -1, 1}},
          Case{"all at the minimum", -0.83f, {-1, -1, 1, -1}}}) {
        SCOPED_TRACE(c.what);
        tx.SetAll(c.raw);
        Frame();
        for (int ch = 1; ch <= 4; ++ch) EXPECT_NEAR(Channel(ch), c.expected[ch - 1], 1e-3f);
    }

    // Mode 1 moves the elevator to the left stick's y (axis 1) and the throttle to the right's.
    d->profile.ApplyPreset(1);
    // The preset changes the mapping but must keep the calibration: 0.91 on axis 1 alone still
    // reads as full elevator, while the throttle rests at centre.
    tx.SetAll(0.12f);
    tx.Set(1, 0.91f);
    Frame();
    EXPECT_NEAR(Channel(2), 1.0f, 1e-3f);
    EXPECT_NEAR(Channel(3), 0.0f, 1e-3f);
}

TEST_F(SdlJoystickTest, AGameControllerIsReadAsOneOnly) {
    input_.SetBindings(InputBindings::FromText(
        R"({"axes": {"Channel_1": {"controller": {"axis": "leftx"}}}})", "test bindings"));
    VirtualDevice pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, "Pad");
    ASSERT_TRUE(SDL_IsGameController(pad.index()));
    Frame();
    EXPECT_EQ(backend_.controllerCount(), 1);
    EXPECT_EQ(backend_.joystickCount(), 0);
    EXPECT_TRUE(input_.joysticks().devices().empty());
    // Sent as 16384, which is 0.5 to within the tolerance below whether it is divided by 32767 or
    // 32768.
    pad.Set(SDL_CONTROLLER_AXIS_LEFTX, 0.5f);
    Frame();
    // Through its binding, once: not doubled, not replaced by a mapping of its raw axes.
    EXPECT_NEAR(Channel(1), 0.5f, 1e-4f);
}

TEST_F(SdlJoystickTest, EachDeviceKeepsItsOwnMappingAcrossRuns) {
    const std::string path = ::testing::TempDir() + "aloft-joystick-settings.json";
    // A file left by an earlier run would bring its mappings into this one.
    std::filesystem::remove(path);
    {
        SettingsStore store(path);
        input_.joysticks().SetStore(&store);
        VirtualDevice tx(SDL_JOYSTICK_TYPE_UNKNOWN, 1, "Transmitter A");
        Frame();
        Joysticks::Device* d = input_.joysticks().chosen();
        ASSERT_NE(d, nullptr);
        d->profile.channels[1].reverse = true;
        d->profile.channels[1].expo = 0.5f;
        EXPECT_TRUE(input_.joysticks().Save(d->id));
        tx.Unplug();
        Frame();
        // The store ends with this block while input_ lives on, so the pointer must be taken back
        // first.
        input_.joysticks().SetStore(nullptr);
    }
    // The next run: a new store read from the file, a new backend.
    SettingsStore store(path);
    // A fresh Input, so that nothing the first one holds in memory can stand in for the file.
    Input input;
    input.joysticks().SetStore(&store);
    SdlInput backend;
    VirtualDevice a(SDL_JOYSTICK_TYPE_UNKNOWN, 1, "Transmitter A");
    VirtualDevice b(SDL_JOYSTICK_TYPE_UNKNOWN, 2, "Transmitter B");
    Frame(input, backend);
    ASSERT_EQ(input.joysticks().devices().size(), 2u);
    const Joysticks::Device* da = input.joysticks().Find(a.id());
    const Joysticks::Device* db = input.joysticks().Find(b.id());
    ASSERT_TRUE(da && db);
    EXPECT_NE(da->guid, db->guid);
    EXPECT_TRUE(da->profile.channels[1].reverse);
    EXPECT_FLOAT_EQ(da->profile.channels[1].expo, 0.5f);
    EXPECT_EQ(db->profile.PresetMode(), 2);
    EXPECT_FLOAT_EQ(db->profile.channels[1].expo, 0.0f);
    a.Set(3, 0.5f);  // the elevator, pulled halfway: reversed, expo 0.5
    b.Set(3, 0.5f);
    // Both sticks are held at the same 0.5, so the difference between the two readings comes from
    // the chosen device's mapping alone.
    input.joysticks().Choose(a.id());
    Frame(input, backend);
    // Expo 0.5 mixes half the value with half its cube: 0.5 * 0.5 + 0.5 * 0.125 = 0.3125, then the
    // reverse flips the sign.
    EXPECT_NEAR(input.GetAxis("Channel_2"), -0.3125f, 1e-4f);
    input.joysticks().Choose(b.id());
    Frame(input, backend);
    EXPECT_NEAR(input.GetAxis("Channel_2"), 0.5f, 1e-4f);
    std::filesystem::remove(path);
}

// Reads its channel in every physics step, as an actuator does.
class ChannelProbe : public Component {
public:
    int channel = 2;
    std::vector<float> seen;
    void onPhysicsStep() override { seen.push_back(InputManager::ReadChannel(channel)); }
};

// A started scene with a pilot and a servo, fed by the caller's backend. It has its own Input in
// the fixture, so the tests look there and not at input_. The backend must outlive it.
struct Flight {
    test::SceneFixture fixture;
    InputManager* pilot = nullptr;
    ChannelProbe* probe = nullptr;
    explicit Flight(SdlInput& backend) {
        fixture.engine.SetInputBackend(&backend);
        Scene& s = fixture.NewScene();
        pilot = &s.CreateNode("Pilot").AddComponent<InputManager>();
        // The probe needs no link to the pilot, since InputManager::ReadChannel is static.
        probe = &s.CreateNode("Servo").AddComponent<ChannelProbe>();
        fixture.Start();
    }
    // One frame of 1/50 s: exactly one physics step.
    void Frame() { fixture.Frames(1, 0.02f); }
};

TEST_F(SdlJoystickTest, TheChannelFollowsTheDeviceInTheFrameOfItsEvent) {
    Flight flight(backend_);
    VirtualDevice tx(SDL_JOYSTICK_TYPE_UNKNOWN, 1, "Transmitter");
    // The device was plugged in after the scene started; this frame takes in its arrival and
    // switches the pilot to it.
    flight.Frame();
    EXPECT_EQ(flight.pilot->controlType, InputManager::ControlType::Controller);
    for (float v : {0.25f, -0.75f, 1.0f}) {
        SCOPED_TRACE(v);
        tx.Set(3, v);  // mode 2: the right stick's y, the elevator
        flight.Frame();
        // Stops the test here, as back() on an empty vector is undefined.
        ASSERT_FALSE(flight.probe->seen.empty());
        EXPECT_NEAR(flight.probe->seen.back(), v, 1e-4f);
    }
}

TEST_F(SdlJoystickTest, UnpluggedInFlightTheChannelsCentreThenComeBackMapped) {
    Flight flight(backend_);
    // The lambda gives the device a scope: the id is taken for the return value first, then the
    // destructor unplugs it. ASSERT needs a void function, hence the EXPECT and the null check
    // inside.
    const SDL_JoystickID firstId = [&] {
        VirtualDevice tx(SDL_JOYSTICK_TYPE_UNKNOWN, 1, "Transmitter");
        flight.Frame();
        Joysticks::Device* d = flight.fixture.input.joysticks().chosen();
        EXPECT_NE(d, nullptr);
        if (d) {
            d->profile.channels[1].reverse = true;  // the pilot's elevator runs the other way
            flight.fixture.input.joysticks().Save(d->id);
        }
        tx.Set(3, 0.6f);
        flight.Frame();
        EXPECT_NEAR(flight.probe->seen.back(), -0.6f, 1e-4f);
        return tx.id();
    }();  // unplugged with the stick held
    // Takes in the removal. The stick was held at 0.6, so a channel that kept its last value would
    // show up below.
    flight.Frame();
    EXPECT_EQ(flight.fixture.input.joysticks().chosen(), nullptr);
    for (int ch = 1; ch <= 6; ++ch)
        EXPECT_FLOAT_EQ(flight.fixture.input.GetAxis(Joysticks::ChannelAxisName(ch)), 0.0f);
    EXPECT_EQ(flight.pilot->controlType, InputManager::ControlType::MobileInput);
    EXPECT_FLOAT_EQ(flight.probe->seen.back(), 0.0f);  // the phone's tilt, level

    // Same product and name but a new instance id, so the mapping has to be found by something
    // other than the id.
    VirtualDevice again(SDL_JOYSTICK_TYPE_UNKNOWN, 1, "Transmitter");
    again.Set(3, 0.6f);
    flight.Frame();
    EXPECT_NE(again.id(), firstId);
    EXPECT_EQ(flight.pilot->controlType, InputManager::ControlType::Controller);
    // The stick is read as plugged in, through the mapping it had.
    EXPECT_NEAR(flight.probe->seen.back(), -0.6f, 1e-4f);
}

}  // namespace
}  // namespace aloft
