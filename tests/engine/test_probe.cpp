// The probe morlaine-eval, run as a program: its JSON lines, its options and exit codes.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

#ifdef MORLAINE_EVAL_PATH

struct ProbeRun {
    std::string out;
    // Stays -1 when no pipe could be made, and is also -1 when the probe was ended by a signal.
    int exitCode = -1;
};

// Runs the probe with the arguments and the given standard input; collects standard
// output and the exit status (standard error is dropped).
ProbeRun RunProbe(const std::vector<std::string> &args, const std::string &input = "") {
    // Of each pair, element 0 is the reading end and element 1 the writing end.
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        FILE *null = std::fopen("/dev/null", "w");
        if (null != nullptr) {
            dup2(fileno(null), 2);
        }
        // Without this the probe would itself hold a writing end of its own input and would never
        // see the end of it.
        close(toChild[1]);
        close(fromChild[0]);
        std::vector<char *> argv;
        std::string path = MORLAINE_EVAL_PATH;
        argv.push_back(path.data());
        // execv wants pointers to non-const characters, so the arguments are copied. The copies
        // vector must not grow once pointers into it have been taken.
        std::vector<std::string> copies = args;
        for (std::string &arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and the stdio buffers
        // inherited from the test program, which exit would run and flush a second time.
        _exit(127);
    }
    close(toChild[0]);
    // The read loop below ends only when no writing end is left open, and this is the parent's.
    close(fromChild[1]);
    // All input is written before any output is read, so keep it small enough to fit the pipe;
    // otherwise both processes could end up waiting for each other.
    if (!input.empty() && write(toChild[1], input.data(), input.size()) < 0) {
        ADD_FAILURE() << "write";
    }
    // Signals the end of input, which a probe reading formulas from standard input needs in order
    // to finish.
    close(toChild[1]);
    ProbeRun run;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fromChild[0], buffer, sizeof buffer)) > 0) {
        run.out.append(buffer, static_cast<size_t>(n));
    }
    close(fromChild[0]);
    int status = 0;
    // Waits only after the output has been drained. The other way round, a probe blocked on a full
    // pipe would never exit.
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Probe, DefaultFormulaLine) {
    // With r and theta still 0 only w = 1 remains, so the value is cos(1).
    const ProbeRun run = RunProbe({"cos(u*theta+v*sqrt(r)+w)"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "{\"formula\":\"cos(u*theta+v*sqrt(r)+w)\",\"status\":0,\"message\":\"OK.\","
                       "\"error_position\":0,\"code\":[\"u\",\"theta\",\"*\",\"v\",\"r\",\"sqrt\","
                       "\"*\",\"+\",\"w\",\"+\",\"cos\"],\"value\":0.5403023058681398,"
                       "\"eval_status\":0,\"eval_message\":\"OK.\"}\n");
}

TEST(Probe, OneLinePerFormulaWithValuesAndFailures) {
    // The formulas share one engine and run in order. The position 3 left by "x+-" therefore shows
    // up in the later successful lines, and the second rnd continues the sequence. A failed
    // compilation is not evaluated and gives null values, while infinities and NaN are written as
    // strings because JSON has no numbers for them.
    const ProbeRun run = RunProbe({"--set", "x=2", "--set", "A=0.5", "x*a", "-2^2", "1/0", "x+-",
                                   "1e999", "ln(0)-1e999", "th(1000)", "()", "rnd(1)", "rnd(1)"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string expected =
        R"j({"formula":"x*a","status":0,"message":"OK.","error_position":0,"code":["x","a","*"],"value":1,"eval_status":0,"eval_message":"OK."})j"
        "\n"
        R"j({"formula":"-2^2","status":0,"message":"OK.","error_position":0,"code":["2","(-)","2","^"],"value":4,"eval_status":0,"eval_message":"OK."})j"
        "\n"
        R"j({"formula":"1/0","status":0,"message":"OK.","error_position":0,"code":["1","0","/"],"value":1,"eval_status":-8,"eval_message":"Evaluation: Fonction non definie."})j"
        "\n"
        R"j({"formula":"x+-","status":-6,"message":"Erreur de priorite.","error_position":3,"code":["x","+"],"value":null,"eval_status":null,"eval_message":null})j"
        "\n"
        R"j({"formula":"1e999","status":0,"message":"OK.","error_position":3,"code":["inf"],"value":"inf","eval_status":0,"eval_message":"OK."})j"
        "\n"
        R"j({"formula":"ln(0)-1e999","status":0,"message":"OK.","error_position":3,"code":["0","ln","inf","-"],"value":"-inf","eval_status":-8,"eval_message":"Evaluation: Fonction non definie."})j"
        "\n"
        R"j({"formula":"th(1000)","status":0,"message":"OK.","error_position":3,"code":["1000","th"],"value":"nan","eval_status":0,"eval_message":"OK."})j"
        "\n"
        R"j({"formula":"()","status":0,"message":"OK.","error_position":3,"code":[],"value":"nan","eval_status":-7,"eval_message":"Evaluation: Erreur pile."})j"
        "\n"
        R"j({"formula":"rnd(1)","status":0,"message":"OK.","error_position":3,"code":["1","rnd"],"value":0,"eval_status":0,"eval_message":"OK."})j"
        "\n"
        R"j({"formula":"rnd(1)","status":0,"message":"OK.","error_position":3,"code":["1","rnd"],"value":0.03137254901960784,"eval_status":0,"eval_message":"OK."})j"
        "\n";
    EXPECT_EQ(run.out, expected);
}

TEST(Probe, ReadsLinesFromStandardInput) {
    // The carriage return is dropped, the empty line counts as a formula of its own, and the last
    // line needs no line break.
    const ProbeRun run = RunProbe({}, "u+v+w\r\n\nx$\n2*pi");
    EXPECT_EQ(run.exitCode, 0);
    const std::string expected =
        R"j({"formula":"u+v+w","status":0,"message":"OK.","error_position":0,"code":["u","v","+","w","+"],"value":8,"eval_status":0,"eval_message":"OK."})j"
        "\n"
        R"j({"formula":"","status":0,"message":"OK.","error_position":0,"code":[],"value":"nan","eval_status":-7,"eval_message":"Evaluation: Erreur pile."})j"
        "\n"
        R"j({"formula":"x$","status":-1,"message":"Compilation: Caractere non reconnu.","error_position":1,"code":[],"value":null,"eval_status":null,"eval_message":null})j"
        "\n"
        R"j({"formula":"2*pi","status":0,"message":"OK.","error_position":1,"code":["2","pi","*"],"value":6.283185307179586,"eval_status":0,"eval_message":"OK."})j"
        "\n";
    EXPECT_EQ(run.out, expected);
}

TEST(Probe, EscapesAnyBytesOfTheFormula) {
    const ProbeRun run = RunProbe({std::string("\"\\\t\x01\x7f\xc3\xa9\xff\xe2\x82") + "x"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.substr(0, run.out.find(",\"status\"")),
              "{\"formula\":\"\\\"\\\\\\t\\u0001\\u007f\xc3\xa9\\ufffd\\ufffd\\ufffdx\"");
}

TEST(Probe, OptionsEndAtDoubleDash) {
    const ProbeRun run = RunProbe({"--", "--set"});
    // Taken as a formula it fails with -2, because the second minus directly follows a sign.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.substr(0, 40), "{\"formula\":\"--set\",\"status\":-2,\"message\"");
}

TEST(Probe, UsageErrorsExitWithTwo) {
    // An unknown variable, a value that is no number, an argument without "=", a missing argument,
    // an unknown option and an empty name. No output may appear even where a good formula follows.
    const std::vector<std::vector<std::string>> cases = {
        {"--set", "q=1", "x"}, {"--set", "x=abc", "x"}, {"--set", "x"}, {"--set"},
        {"--bogus", "x"},      {"--set", "=1"},
    };
    for (const auto &args : cases) {
        const ProbeRun run = RunProbe(args);
        EXPECT_EQ(run.exitCode, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_EQ(run.out, "");
    }
}

TEST(Probe, SetReadsCDoublesAndKeepsConstants) {
    const ProbeRun run =
        RunProbe({"--set", "theta=-1.5e2", "--set", "pi=3", "--set", "X=inf", "theta", "pi", "x"});
    EXPECT_EQ(run.exitCode, 0);
    // The trailing comma makes sure the whole number matches, and not just the start of a longer
    // one.
    EXPECT_NE(run.out.find("\"value\":-150,"), std::string::npos);
    EXPECT_NE(run.out.find("\"value\":3.141592653589793,"), std::string::npos);
    EXPECT_NE(run.out.find("\"value\":\"inf\","), std::string::npos);
}

// On an 11 x 11 grid over 0..10 the height of x*100+y at (i, j) is 100 i + j, so the
// listing shows the sampling order (i outer, j inner) and the statistics and fit are exact.
TEST(Probe, SampleWritesStatisticsHeightsAndFit) {
    const ProbeRun run =
        RunProbe({"--sample", "--xmin", "0", "--xmax", "10", "--ymin=0", "--ymax", "10", "--xsegs",
                  "10", "--ysegs", "10", "--heights", "--autofit", "x*100+y", "x$"});
    EXPECT_EQ(run.exitCode, 0);
    std::string heights;
    for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j <= 10; ++j) {
            if (!heights.empty()) {
                heights += ',';
            }
            heights += std::to_string(100 * i + j);
        }
    }
    const std::string expected =
        R"j({"formula":"x*100+y","status":0,"message":"OK.","height_min":0,"height_max":1010,"height_avg":505,"sample_count":121,"heights":[)j" +
        heights +
        R"j(],"zmin":-505,"zmax":1515,"zscale":0.0039603960396039604,"fitted":true})j"
        "\n"
        R"j({"formula":"x$","status":-1,"message":"Compilation: Caractere non reconnu.","height_min":null,"height_max":null,"height_avg":null,"sample_count":null,"heights":null,"zmin":null,"zmax":null,"zscale":null})j"
        "\n";
    EXPECT_EQ(run.out, expected);
}

// Segment counts are read as the count fields read them: rounded half to even, then held
// to 10..1023 (not a number gives 10).
TEST(Probe, SampleSegmentCountsAsTheFieldsTakeThem) {
    struct Case {
        const char *xsegs;
        const char *ysegs;
        int samples;
    };
    // An axis has one more sample than segments. 11.5 rounds to 12 and gives 13, while 10.5 rounds
    // to the even 10 and gives 11; 3 is raised to 10, and 2000 is lowered to 1023, giving 1024.
    const Case cases[] = {
        {"11.5", "10.5", 13 * 11},  {"12.5", "3", 13 * 11},      {"nan", "2000", 11 * 1024},
        {"-inf", "inf", 11 * 1024}, {"1022.6", "10", 1024 * 11},
    };
    for (const Case &c : cases) {
        const ProbeRun run = RunProbe({"--sample", "--xsegs", c.xsegs, "--ysegs", c.ysegs, "1"});
        EXPECT_EQ(run.exitCode, 0);
        // The closing brace keeps 143 from matching a longer number such as 1430.
        EXPECT_NE(run.out.find("\"sample_count\":" + std::to_string(c.samples) + "}"),
                  std::string::npos)
            << c.xsegs << " " << c.ysegs << ": " << run.out;
    }
    // --heights is refused without --sample, and "many" is refused as a count although "nan" is
    // accepted.
    EXPECT_EQ(RunProbe({"--heights", "x"}).exitCode, 2);
    EXPECT_EQ(RunProbe({"--sample", "--xsegs", "many", "x"}).exitCode, 2);
}

#else

// Leaves a skipped test in the report, so that a build without the probe is visible.
TEST(Probe, NotBuilt) {
    GTEST_SKIP() << "morlaine-eval is not part of this build";
}

#endif

} // namespace
