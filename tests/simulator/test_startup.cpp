// The simulator as a real program meets it: the environment is read before
// main, a bad profile stops the program with status 2 before it prints,
// and the trace file ends with the live count.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace {

struct run_result {
    int status;
    std::string out;
    std::string err;
};

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Startup : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/sim_startup_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(0, system(command.c_str()));
    }
    std::string write(const std::string &name, const std::string &text) {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Runs the probe with only the given environment.
    run_result run(const std::vector<std::string> &env, const char *argument = nullptr) {
        std::string out = dir + "/out", err = dir + "/err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char *> argv = {const_cast<char *>(SIM_PROBE)};
        if (argument) argv.push_back(const_cast<char *>(argument));
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (const std::string &e : env) envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
        pid_t pid = 0;
        run_result result = {-1, "", ""};
        int spawned = posix_spawn(&pid, SIM_PROBE, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return result;
        int status = 0;
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = read_file(out);
        result.err = read_file(err);
        return result;
    }
};

TEST_F(Startup, BadProfileStopsBeforeTheProgramPrints) {
    std::string profile = write("bad.profile", "hid product=\"a\" temp=1\n# fine\nhid product=\"b\" temp=hot\n");
    std::string trace = dir + "/trace";
    run_result r = run({"THERMAL_SIM_PROFILE=" + profile, "THERMAL_SIM_TRACE=" + trace});
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("profile " + profile + ":3: bad temperature \"hot\" (a decimal number, nan, inf, "
              "-inf or none)\n",
              r.err);
}

TEST_F(Startup, UnreadableProfileIsASetupError) {
    run_result r = run({"THERMAL_SIM_PROFILE=" + dir + "/missing.profile"});
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(0u, r.err.find("profile " + dir + "/missing.profile: cannot be read")) << r.err;
}

TEST_F(Startup, TraceEndsWithFallibleAndLiveCounts) {
    std::string profile = write("two.profile", "hid product=\"a\" temp=1 repeat=2\n");
    std::string trace = dir + "/trace";
    write("trace", "old text that must go\n");
    run_result r = run({"THERMAL_SIM_PROFILE=" + profile, "THERMAL_SIM_TRACE=" + trace});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("services 2\n", r.out);
    EXPECT_EQ("", r.err);
    std::string text = read_file(trace);
    EXPECT_EQ(0u, text.find("dlopen \"/System/Library/Frameworks/IOKit.framework/IOKit\" "
                            "RTLD_LAZY|RTLD_LOCAL -> lib1\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("\nIOHIDEventSystemClientCopyServices #1 -> #2 (2)\n"));
    std::string ending = "\ndlclose lib1 -> 0\nfallible 5\nlive 0\n";
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(ending, text.substr(text.size() - ending.size())) << text;

    r = run({"THERMAL_SIM_PROFILE=" + profile, "THERMAL_SIM_TRACE=" + trace}, "leak");
    text = read_file(trace);
    EXPECT_EQ("\nlive 1\n", text.substr(text.size() - 8)) << text;
}

TEST_F(Startup, WithoutAProfileTheDefaultMachineRuns) {
    run_result r = run({});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(0u, r.out.find("services ")) << r.out;
    EXPECT_NE("services 0\n", r.out);
}

TEST(DefaultProfile, BuiltInTextIsTheShippedFile) {
    std::string shipped = read_file(DEFAULT_PROFILE);
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(shipped, std::string(sim_default_profile_text()));
    char error[256];
    EXPECT_EQ(0, sim_load_profile("default", shipped.data(), shipped.size(), error, sizeof error))
        << error;
}

TEST(ShippedProfiles, EveryExampleLoads) {
    DIR *dir = opendir(PROFILES_DIR);
    ASSERT_NE(nullptr, dir);
    int loaded = 0;
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() < 9 || name.substr(name.size() - 8) != ".profile") continue;
        std::string text = read_file(std::string(PROFILES_DIR) + "/" + name);
        char error[512];
        EXPECT_EQ(0, sim_load_profile(name.c_str(), text.data(), text.size(), error, sizeof error))
            << error;
        ++loaded;
    }
    closedir(dir);
    EXPECT_GE(loaded, 2);
    sim_load_default_profile();
}

}  // namespace
