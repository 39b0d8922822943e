/*
 * Checks the key-value settings store, mostly through its file: typed values go in, a second store
 * is opened on the same path, and what it reads is compared with what was written. The fixture
 * gives the disk tests a directory of their own, while the conversion and clamping tests use a
 * store in memory. A Log::Capture made before a store is opened counts the warnings, which are
 * checked as closely as the values. Two tests fork: one to get the pid of a dead process, one to
 * kill a writer at random moments.
 */
#include "platform/settings/SettingsStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

// Binary, so that bytes such as NUL come back unchanged. A missing file reads as empty text, so a
// test that cares must check for existence separately.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces what was there. The temporary stream closes at the end of the statement, so the text is
// complete on disk before the caller opens the file.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid and the test's name keep runs side by side from sharing a directory.
        dir_ = fs::temp_directory_path() /
               ("aloft-settings-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Pids are used again, so a directory left by an earlier run may carry the same name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "settings.json").string();
    }
    void TearDown() override {
        // The failed-write test takes write permission away. If it stops early, the directory
        // could not be emptied without this.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    // Lists the store's unfinished files, named settings.json.tmp. and the writer's pid. Searching
    // backwards from position 0 matches only at the start of the name.
    std::vector<std::string> TmpFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("settings.json.tmp.", 0) == 0) names.push_back(name);
        }
        return names;
    }

    fs::path dir_;
    std::string path_;
};

TEST(SettingsStoreReadTest, MissingKeysReadAsDefaultsAndNumbersConvert) {
    SettingsStore store = SettingsStore::InMemory();
    EXPECT_EQ(store.path(), "");
    EXPECT_FALSE(store.HasKey("Cam"));
    // Without a default argument a missing key reads as zero or as empty text.
    EXPECT_EQ(store.GetInt("Cam"), 0);
    EXPECT_EQ(store.GetFloat("Cam"), 0.0f);
    EXPECT_EQ(store.GetString("Cam"), "");

    EXPECT_TRUE(store.SetInt("int", 3));
    EXPECT_TRUE(store.SetFloat("float", 2.7f));
    EXPECT_TRUE(store.SetFloat("negative", -2.7f));
    EXPECT_TRUE(store.SetFloat("huge", 3e9f));
    EXPECT_TRUE(store.SetFloat("tiny", -3e9f));
    EXPECT_TRUE(store.SetString("string", "12"));
    // What each stored value gives through all three getters. Floats are cut towards zero as ints,
    // so -2.7 gives -2, and 3e9 stops at INT_MAX. Text and numbers never convert into each other:
    // the string "12" read as an int gives the default.
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // Read with defaults -1 / -1.0 / "dflt" to tell a default from a converted value.
    for (const Case& c : std::vector<Case>{{"int", 3, 3.0f, "dflt"},
                                           {"float", 2, 2.7f, "dflt"},
                                           {"negative", -2, -2.7f, "dflt"},
                                           {"huge", INT_MAX, 3e9f, "dflt"},
                                           {"tiny", INT_MIN, -3e9f, "dflt"},
                                           {"string", -1, -1.0f, "12"},
                                           {"missing", -1, -1.0f, "dflt"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.HasKey(c.key), std::string(c.key) != "missing");
        EXPECT_EQ(store.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(store.GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(store.GetString(c.key, "dflt"), c.asString);
    }
}

TEST_F(SettingsStoreTest, ValuesRoundTripThroughTheFileBitForBit) {
    const std::vector<int> ints = {0, 1, -1, INT_MAX, INT_MIN};
    // Chosen to show any loss in the text form: the sign of zero, the closest neighbour of 1, and
    // the smallest and largest magnitudes a float can hold.
    const std::vector<float> floats = {1.0f,
                                       1.5f,
                                       0.1f,
                                       -0.0f,
                                       1.0f / 3.0f,
                                       std::nextafter(1.0f, 2.0f),
                                       std::numeric_limits<float>::min(),
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       -16777215.0f};
    // The last string is given its length of 8, because a plain literal would end at the NUL after
    // three characters.
    const std::vector<std::string> strings = {"", "plain", "Höhe 滑翔機 🪂 ΔΩ",
                                              "quote \" backslash \\ newline \n tab \t \x01",
                                              std::string("nul\0byte", 8)};
    {
        SettingsStore store(path_);
        for (size_t i = 0; i < ints.size(); ++i)
            ASSERT_TRUE(store.SetInt("i" + std::to_string(i), ints[i]));
        for (size_t i = 0; i < floats.size(); ++i)
            ASSERT_TRUE(store.SetFloat("f" + std::to_string(i), floats[i]));
        for (size_t i = 0; i < strings.size(); ++i)
            ASSERT_TRUE(store.SetString("s" + std::to_string(i), strings[i]));
        ASSERT_TRUE(store.SetString("Windstärke ☁", "ü"));
    }
    // Captured before the store opens, since a complaint about the file would come while it is
    // being read.
    Log::Capture log;
    SettingsStore reopened(path_);
    EXPECT_EQ(log.count(), 0) << log.text();
    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(reopened.GetInt("i" + std::to_string(i)), ints[i]);
    // Compared as bits because == would accept 0.0 for -0.0.
    for (size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(reopened.GetFloat("f" + std::to_string(i))),
                  std::bit_cast<uint32_t>(floats[i]))
            << floats[i];
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(reopened.GetString("s" + std::to_string(i)), strings[i]);
    EXPECT_EQ(reopened.GetString("Windstärke ☁"), "ü");

    // An int 1 and a float 1.0 keep their kinds in the file.
    const Json file = ParseJsonFile(path_);
    // The file wraps each value in an object that names its kind. i1 is the int 1 and f0 the float
    // 1.0, which would look alike if the number were written without its fraction.
    EXPECT_EQ(file["version"], 1);
    EXPECT_TRUE(file["values"]["i1"]["int"].is_number_integer());
    EXPECT_TRUE(file["values"]["f0"]["float"].is_number_float());
}

TEST_F(SettingsStoreTest, RefusesValuesTheFileCannotHold) {
    SettingsStore store(path_);
    ASSERT_TRUE(store.SetInt("keep", 1));
    // Setters write the file before they return, so it can be read while the store is still open.
    const std::string before = ReadAll(path_);
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so they convert to a plain function pointer.
        bool (*write)(SettingsStore&);
    };
    for (const Case& c : std::vector<Case>{
             {"+inf", [](SettingsStore& s) { return s.SetFloat("x", INFINITY); }},
             {"-inf", [](SettingsStore& s) { return s.SetFloat("x", -INFINITY); }},
             {"nan", [](SettingsStore& s) { return s.SetFloat("x", NAN); }},
             {"bad utf-8 value", [](SettingsStore& s) { return s.SetString("x", "ok \xff"); }},
             {"bad utf-8 key", [](SettingsStore& s) { return s.SetString("x\xc3", "ok"); }}}) {
        SCOPED_TRACE(c.name);
        Log::Capture log;
        EXPECT_FALSE(c.write(store));
        EXPECT_EQ(log.count(), 1);
        // A refused value is not kept in memory either, unlike a valid one whose write fails.
        EXPECT_FALSE(store.HasKey("x"));
        EXPECT_EQ(ReadAll(path_), before);
    }
}

TEST_F(SettingsStoreTest, HasKeyDeleteKeyAndDeleteAllPersist) {
    {
        SettingsStore store(path_);
        store.SetInt("a", 1);
        store.SetFloat("b", 2.0f);
        store.SetString("c", "3");
        EXPECT_TRUE(store.DeleteKey("b"));
        // Deleting a key that does not exist counts as success.
        EXPECT_TRUE(store.DeleteKey("never there"));
    }
    {
        SettingsStore store(path_);
        EXPECT_TRUE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_TRUE(store.HasKey("c"));
        EXPECT_TRUE(store.DeleteAll());
        EXPECT_FALSE(store.HasKey("a"));
    }
    // The store emptied by DeleteAll must leave behind something that opens without a warning.
    Log::Capture log;
    SettingsStore store(path_);
    EXPECT_EQ(log.count(), 0) << log.text();
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("c"));
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideOnceAndDefaultsAreUsed) {
    {
        SettingsStore valid(path_);
        // The long value makes the half-length cut of the truncated case fall inside the string.
        valid.SetString("name", std::string(200, 'x'));
    }
    const std::string validText = ReadAll(path_);
    // Opens the document and leaves it open: each case that uses it adds the values and the last
    // closing brace.
    const std::string head = R"({"version": 1, "values": )";
    struct Case {
        const char* name;
        std::string text;
    };
    // The number cases sit just past different limits: 4294967296 is beyond an int, 1e39 is beyond
    // a float but fits a double, and 1e999 fits neither.
    const std::vector<Case> cases = {
        {"garbage bytes", std::string("\x00\xff\xfe garbage", 12)},
        {"empty", ""},
        {"array", "[1, 2, 3]"},
        {"truncated", validText.substr(0, validText.size() / 2)},
        {"untagged value", head + R"({"Cam": 2}})"},
        {"unknown kind", head + R"({"Cam": {"bool": true}}})"},
        {"int holding a fraction", head + R"({"Cam": {"int": 1.5}}})"},
        {"int out of range", head + R"({"Cam": {"int": 4294967296}}})"},
        {"float out of range", head + R"({"WindSpd": {"float": 1e39}}})"},
        {"other version", R"({"version": 2, "values": {}})"},
        // Each of these once stopped the game or passed silently.
        {"number beyond double", head + R"({"tiltSens": {"float": 1e999}}})"},
        {"NUL byte after a valid file", validText + std::string(1, '\0') + "{}"},
        {"duplicate key", head + R"({"Cam": {"int": 1}, "Cam": {"int": 2}}})"},
        {"nested too deep", head + std::string(100, '[') + std::string(100, ']') + "}"},
    };
    // All on one path: every case must find a fresh aside name.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        WriteAll(path_, cases[i].text);
        // Earlier copies stay in the directory, so the names count up: the first case goes to
        // settings.json.corrupt, the third to settings.json.corrupt.2.
        const std::string aside = path_ + ".corrupt" + (i == 0 ? "" : "." + std::to_string(i));
        Log::Capture log;
        SettingsStore store(path_);
        EXPECT_EQ(log.count(), 1) << log.text();
        EXPECT_TRUE(log.Contains("[warning]"));
        // The space after the path keeps this from matching the aside name, which starts with the
        // same text.
        EXPECT_TRUE(log.Contains(path_ + " "));
        EXPECT_TRUE(log.Contains(aside)) << log.text();
        EXPECT_EQ(ReadAll(aside), cases[i].text);
        // The bad file is moved, not copied, so nothing stands at the path until the next write.
        EXPECT_FALSE(fs::exists(path_));
        EXPECT_FALSE(store.HasKey("Cam"));
        EXPECT_FALSE(store.HasKey("name"));
        // The store works on after the move: this write makes a new, valid file without a second
        // warning, and the next case overwrites it.
        EXPECT_TRUE(store.SetInt("Cam", 1));
        EXPECT_EQ(log.count(), 1);
        EXPECT_EQ(SettingsStore(path_).GetInt("Cam"), 1);
    }
}

// A FIFO would block open() and a device (as root, --settings /dev/null) would be replaced by a
// regular file: neither is read nor written, with one warning.
TEST_F(SettingsStoreTest, NeverReadsOrReplacesWhatIsNoRegularFile) {
    const std::string fifo = (dir_ / "fifo.json").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (dir_ / "folder.json").string();
    fs::create_directories(folder);
    for (const std::string& path : {fifo, folder}) {
        SCOPED_TRACE(path);
        Log::Capture log;
        SettingsStore store(path);
        // Opening and both writes share the single warning counted below, though each write
        // reports its own failure.
        EXPECT_FALSE(store.SetInt("Cam", 2));
        EXPECT_FALSE(store.SetFloat("tiltSens", 1.0f));
        EXPECT_EQ(store.GetInt("Cam"), 2);  // kept in memory
        EXPECT_EQ(log.count(), 1) << log.text();
        EXPECT_TRUE(log.Contains(path + " is a")) << log.text();
        EXPECT_TRUE(log.Contains("written nowhere")) << log.text();
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(TmpFiles().empty());
    // Turned into a FIFO after the store was opened: still not replaced.
    SettingsStore store(path_);
    // Opening a store on a missing file creates nothing, so the name is still free for mkfifo.
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    Log::Capture log;
    EXPECT_FALSE(store.SetInt("Cam", 3));
    EXPECT_TRUE(fs::is_fifo(path_));
    EXPECT_EQ(log.count(), 1) << log.text();
}

// Loading is linear in the number of keys (the figure is in bench/); here, that they all load.
TEST_F(SettingsStoreTest, HundredThousandKeysLoad) {
    // Built as text because each SetInt would write the whole file again. The comma goes before
    // every key but the first: i = 1 adds a comma and then k1 with the int 1.
    std::string text = R"({"version": 1, "values": {)";
    for (int i = 0; i < 100000; ++i)
        text +=
            (i ? ", \"k" : "\"k") + std::to_string(i) + "\": {\"int\": " + std::to_string(i) + "}";
    WriteAll(path_, text + "}}");
    SettingsStore store(path_);
    EXPECT_EQ(store.GetInt("k0"), 0);
    EXPECT_EQ(store.GetInt("k99999"), 99999);
}

TEST_F(SettingsStoreTest, FailedWriteKeepsTheOldFileAndTheValueInMemory) {
    {
        SettingsStore store(path_);
        store.SetInt("Cam", 1);
    }
    const std::string before = ReadAll(path_);
    SettingsStore store(path_);
    // Root ignores directory permissions: block the tmp name with a directory instead.
    const bool root = ::geteuid() == 0;
    // The store writes to a tmp name made from its process's pid, which here is the test's own.
    // This name must follow the store's, or the block has no effect for root.
    const std::string blocker = path_ + ".tmp." + std::to_string(::getpid());
    if (root)
        fs::create_directory(blocker);
    else
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    {
        // Without write permission the old file can still be read, but no tmp file can be created
        // beside it.
        Log::Capture log;
        EXPECT_FALSE(store.SetInt("Cam", 2));
        EXPECT_FALSE(store.SetFloat("WindSpd", 10.0f));
        EXPECT_EQ(log.count(), 1) << "one warning until a write succeeds again\n" << log.text();
        EXPECT_TRUE(log.Contains(path_));
    }
    EXPECT_EQ(store.GetInt("Cam"), 2);
    EXPECT_EQ(ReadAll(path_), before);

    if (root)
        fs::remove(blocker);
    else
        fs::permissions(dir_, fs::perms::owner_all);
    // WindSpd never reached the disk by its own call. It was kept in memory, and this write
    // carries it along with Cam.
    EXPECT_TRUE(store.SetInt("Cam", 3));
    SettingsStore reopened(path_);
    EXPECT_EQ(reopened.GetInt("Cam"), 3);
    EXPECT_EQ(reopened.GetFloat("WindSpd"), 10.0f);
}

TEST_F(SettingsStoreTest, WriteUnderARegularFileFailsWithAWarning) {
    // A regular file where the path needs a directory makes the write fail for root as well, with
    // no change of permissions.
    WriteAll((dir_ / "file").string(), "not a directory");
    Log::Capture log;
    SettingsStore store((dir_ / "file" / "settings.json").string());
    EXPECT_EQ(log.count(), 0) << "an unreachable file reads as missing\n" << log.text();
    // Reading the unreachable path was silent; the first write is what warns. The value can still
    // be read back from memory.
    EXPECT_FALSE(store.SetFloat("tiltSens", 1.5f));
    EXPECT_EQ(log.count(), 1);
    EXPECT_EQ(store.GetFloat("tiltSens"), 1.5f);
    EXPECT_EQ(ReadAll((dir_ / "file").string()), "not a directory");
}

TEST_F(SettingsStoreTest, OpeningRemovesTmpFilesOfDeadWritersOnly) {
    // The child ends at once, just to leave a pid that belongs to no process. _exit skips the exit
    // handlers and buffered output copied from the parent.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    // Until it is waited for, the child stays a zombie and its pid still counts as existing.
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const std::string deadTmp = path_ + ".tmp." + std::to_string(dead);
    // The parent of the test process is a running process other than this one, so its pid stands
    // for another live writer.
    const std::string liveTmp = path_ + ".tmp." + std::to_string(::getppid());
    WriteAll(deadTmp, "{");
    WriteAll(liveTmp, "{");
    SettingsStore store(path_);
    EXPECT_FALSE(fs::exists(deadTmp));
    EXPECT_TRUE(fs::exists(liveTmp));
}

// The promise that matters: a writer killed at any moment leaves the old file or the new one.
TEST_F(SettingsStoreTest, KilledWriterNeverLeavesATornFile) {
    // A large value makes each write longer, which gives the kill more room to land in the middle
    // of one.
    constexpr size_t kBlobSize = 20000;
    // The fixed seed repeats the same delays in each run; where in a write the kill lands still
    // depends on the machine.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> killAfterMicroseconds(0, 20000);
    int lastCounter = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The child reports each finished write on a pipe, so the random kill always lands
        // while it is writing, however slow the machine (sanitizers, a loaded CI runner).
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // No gtest in here; leave only by being killed.
            ::close(progress[0]);
            ::fcntl(progress[1], F_SETFL, O_NONBLOCK);
            ::signal(SIGPIPE, SIG_IGN);
            // Nothing may escape from here: an exception would unwind into the child's copy of the
            // test runner.
            try {
                SettingsStore store(path_);
                // Goes on from the counter the last killed writer left, so the numbers rise
                // through all the rounds.
                for (int i = store.GetInt("counter") + 1;; ++i) {
                    // The blob is one digit repeated, i % 10, so a mix of two writes would show as
                    // two different characters.
                    if (!store.SetString("blob",
                                         std::string(kBlobSize, static_cast<char>('0' + i % 10))) ||
                        !store.SetInt("counter", i))
                        ::_exit(1);
                    // The parent reads a single byte, so the pipe may fill up. The write end does
                    // not block, and a failed write is ignored, so the child keeps saving.
                    char done = 1;
                    (void)!::write(progress[1], &done, 1);
                }
            } catch (...) {
                ::_exit(2);
            }
        }
        ::close(progress[1]);
        // The parent has closed its own write end, so if the child dies early this read returns 0
        // instead of waiting forever.
        char first = 0;
        const bool wrote = ::read(progress[0], &first, 1) == 1;
        if (wrote)
            std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicroseconds(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        // The child must be reaped before the store is opened below, as only then does its pid
        // count as dead and its tmp file get removed.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(progress[0]);  // only now: an early close would end the writer by SIGPIPE
        ASSERT_TRUE(wrote) << "the writer died before its first write";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself";
        // One writer uses one tmp name, and opening the store in each round clears what the round
        // before left.
        EXPECT_LE(TmpFiles().size(), 1u);

        Log::Capture log;
        SettingsStore store(path_);
        // No warning means that the file was read as whole and valid, not moved aside.
        EXPECT_EQ(log.count(), 0) << log.text();
        EXPECT_TRUE(TmpFiles().empty());
        ASSERT_TRUE(store.HasKey("blob"));
        const std::string blob = store.GetString("blob");
        ASSERT_EQ(blob.size(), kBlobSize);
        EXPECT_EQ(blob.find_first_not_of(blob[0]), std::string::npos);
        // Each step writes the blob for i, then counter = i.
        const int counter = store.GetInt("counter");
        // A kill between the two writes leaves the blob one step ahead: counter 7 with a blob of
        // eights, or counter 9 with a blob of zeros, hence the modulo.
        const int digit = blob[0] - '0';
        EXPECT_TRUE(digit == counter % 10 || digit == (counter + 1) % 10)
            << digit << " vs " << counter;
        // A smaller counter would mean that an older file had come back.
        EXPECT_GE(counter, lastCounter);
        lastCounter = counter;
    }
    EXPECT_GT(lastCounter, 0) << "the writer never got to write";
}

TEST(SettingsStoreDefaultPathTest, FollowsXdgConfigHomeThenHome) {
    // Copies the text, since the pointer from getenv may no longer hold after the setenv calls
    // below.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    // An absent value unsets the variable, which is a different case from setting it to empty
    // text.
    auto put = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    const auto xdg = saved("XDG_CONFIG_HOME"), home = saved("HOME");
    struct Case {
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    // XDG_CONFIG_HOME counts only as an absolute path. Unset, empty or relative, it gives way to
    // .config under HOME, and with neither variable the file goes to the working directory.
    for (const Case& c :
         std::vector<Case>{{"/x/cfg", "/home/u", "/x/cfg/aloft/settings.json"},
                           {std::nullopt, "/home/u", "/home/u/.config/aloft/settings.json"},
                           {"", "/home/u", "/home/u/.config/aloft/settings.json"},
                           {"relative/cfg", "/home/u", "/home/u/.config/aloft/settings.json"},
                           {std::nullopt, std::nullopt, "aloft-settings.json"}}) {
        put("XDG_CONFIG_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(SettingsStore::DefaultPath(), c.expected);
    }
    // The environment belongs to the whole process, so later tests need it back. The loop uses
    // EXPECT, which lets a failed case go on to this point.
    put("XDG_CONFIG_HOME", xdg);
    put("HOME", home);
}

// A stored number on its way to a component is clamped to its range, with one warning that
// names the key; the store keeps what the file said.
TEST(SettingsStoreClampTest, StoredNumbersAreClampedToTheirRangeWithOneWarning) {
    SettingsStore store = SettingsStore::InMemory();
    // Close to the largest float but still finite, so the store accepts it; the range applies on
    // reading, not on writing.
    ASSERT_TRUE(store.SetFloat("windSpd", 3e38f));
    ASSERT_TRUE(store.SetFloat("low", -2.5f));
    ASSERT_TRUE(store.SetFloat("ok", 7.5f));
    ASSERT_TRUE(store.SetInt("cam", 2147483647));
    ASSERT_TRUE(store.SetInt("whole", 20));
    // Expected results for a range of 0 to 50 with default 4. An int such as 20 is read as a float
    // without a warning, and a missing key gives the default just as quietly.
    const struct {
        const char* key;
        float expected;
        bool warns;
    } cases[] = {
        {"windSpd", 50.0f, true}, {"low", 0.0f, true},      {"ok", 7.5f, false},
        {"whole", 20.0f, false},  {"missing", 4.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Log::Capture log;
        EXPECT_EQ(store.GetFloatIn(c.key, 0.0f, 50.0f, 4.0f), c.expected);
        EXPECT_EQ(log.count(), c.warns ? 1 : 0) << log.text();
        if (c.warns) EXPECT_TRUE(log.Contains(std::string(c.key) + " ")) << log.text();
    }
    Log::Capture log;
    // The default is 0, so a result of 3 shows that a value out of range goes to the nearest limit
    // and not to the default.
    EXPECT_EQ(store.GetIntIn("cam", 0, 3, 0), 3);
    EXPECT_TRUE(log.Contains("cam 2147483647 is outside 0..3; using 3")) << log.text();
    EXPECT_EQ(store.GetFloat("windSpd"), 3e38f);  // the file's value is left alone
}

}  // namespace
}  // namespace aloft
