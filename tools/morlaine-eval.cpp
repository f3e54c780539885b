// morlaine-eval: the formula engine from the command line.
//
//   morlaine-eval [--set NAME=VALUE]... [--] [FORMULA]...
//   morlaine-eval --sample [GRID OPTIONS] [--heights] [--autofit] [--set NAME=VALUE]...
//                 [--] [FORMULA]...
//
// The engine starts as in the program after the main window's registrations (x y z t u v
// w, pi, e, then r theta A B C D; u = 5, v = 2, w = 1, all others 0). Each --set stores
// a value, in order. Each FORMULA, or with none each line of standard input, is compiled
// and, when that succeeds, evaluated once; one JSON object per formula is written on its
// own line. Exit status 0 whatever the formulas give, 2 for a usage error.
//
// With --sample each formula that compiles is sampled over the plot's grid instead, as the
// window does (defaults -10..10 by 100 segments on both axes, changed by --xmin --xmax
// --ymin --ymax --xsegs --ysegs; counts are rounded, an exact half to even, and clamped to
// 10..1023 as the fields do). The line gives the status and message of the last grid
// point, height_min, height_max, height_avg and sample_count; --heights adds the stored
// heights in sampling order (x outer, y inner), --autofit the z range and scale that the
// fit leaves, starting from the defaults for every formula.

#include "engine/eval.h"
#include "plot/plot_state.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace morlaine;

constexpr int ExitUsage = 2;

constexpr const char *UsageText =
    "usage: morlaine-eval [--set NAME=VALUE]... [--] [FORMULA]...\n"
    "  Compiles and evaluates each FORMULA (or each line of standard input) and writes\n"
    "  one JSON object per formula. Variables: x y z t u v w r theta a b c d (pi, e fixed).\n"
    "usage: morlaine-eval --sample [--xmin V] [--xmax V] [--ymin V] [--ymax V] [--xsegs N]\n"
    "                     [--ysegs N] [--heights] [--autofit] [--set NAME=VALUE]... [FORMULA]...\n"
    "  Samples each FORMULA over the plot's grid and writes its statistics.\n";

enum class Mode { Evaluate, Sample };

struct Assignment {
    std::string Name;
    double Value = 0.0;
};

// Grid options of --sample; what is not given keeps the plot's default.
struct GridOptions {
    std::optional<double> Xmin, Xmax, Ymin, Ymax, Xsegs, Ysegs;
    bool Heights = false;
    bool AutoFit = false;
    bool Given = false; // any of the above appeared
};

struct Options {
    Mode RunMode = Mode::Evaluate;
    std::vector<Assignment> Sets;
    std::vector<std::string> Formulas;
    GridOptions Grid;
};

int UsageError(const std::string &message) {
    std::cerr << "morlaine-eval: " << message << "\n" << UsageText;
    return ExitUsage;
}

// A whole C double text ("1.5", "-2e3", "inf", "nan"); the program runs in the C locale.
bool ParseDouble(const std::string &text, double &value) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char *end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// The grid option that takes a value, by name ("xmin"), or nullptr.
std::optional<double> *GridValueOption(GridOptions &grid, std::string_view name) {
    if (name == "xmin") {
        return &grid.Xmin;
    }
    if (name == "xmax") {
        return &grid.Xmax;
    }
    if (name == "ymin") {
        return &grid.Ymin;
    }
    if (name == "ymax") {
        return &grid.Ymax;
    }
    if (name == "xsegs") {
        return &grid.Xsegs;
    }
    if (name == "ysegs") {
        return &grid.Ysegs;
    }
    return nullptr;
}

// Reads one --sample option at argv[i] (advancing i past its value); false when arg is
// not one, with error set when it is one but malformed.
bool ParseGridOption(int argc, char **argv, int &i, GridOptions &grid, std::string &error) {
    const std::string_view arg = std::string_view(argv[i]).substr(2);
    if (arg == "heights" || arg == "autofit") {
        (arg == "heights" ? grid.Heights : grid.AutoFit) = true;
        grid.Given = true;
        return true;
    }
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    std::optional<double> *option = GridValueOption(grid, name);
    if (option == nullptr) {
        return false;
    }
    std::string text;
    if (equals != std::string_view::npos) {
        text = std::string(arg.substr(equals + 1));
    } else if (i + 1 < argc) {
        text = argv[++i];
    } else {
        error = "--" + std::string(name) + " needs a value";
        return true;
    }
    double value = 0.0;
    if (!ParseDouble(text, value)) {
        error = "not a number in --" + std::string(name) + " " + text;
        return true;
    }
    *option = value;
    grid.Given = true;
    return true;
}

// Reads the arguments into options; on a usage error returns false with a message.
bool ParseArguments(int argc, char **argv, Options &options, std::string &error) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg.substr(0, 2) != "--") {
            options.Formulas.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--sample") {
            options.RunMode = Mode::Sample;
            continue;
        }
        if (ParseGridOption(argc, argv, i, options.Grid, error)) {
            if (!error.empty()) {
                return false;
            }
            continue;
        }
        std::string assignment;
        if (arg == "--set") {
            if (i + 1 >= argc) {
                error = "--set needs NAME=VALUE";
                return false;
            }
            assignment = argv[++i];
        } else if (arg.substr(0, 6) == "--set=") {
            assignment = std::string(arg.substr(6));
        } else if (arg == "--help") {
            error = "";
            return false;
        } else {
            error = "unknown option " + std::string(arg);
            return false;
        }
        const size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0) {
            error = "--set needs NAME=VALUE, not '" + assignment + "'";
            return false;
        }
        Assignment set;
        set.Name = assignment.substr(0, equals);
        if (!ParseDouble(assignment.substr(equals + 1), set.Value)) {
            error = "not a number in --set " + assignment;
            return false;
        }
        options.Sets.push_back(set);
    }
    if (options.Grid.Given && options.RunMode != Mode::Sample) {
        error = "grid options, --heights and --autofit need --sample";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// JSON text

void AppendUnicodeEscape(std::string &out, unsigned code) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
    out += buffer;
}

// Length of the valid UTF-8 sequence at text[i], or 0 when the bytes there are not one
// (overlong forms, surrogates and values beyond U+10FFFF are not valid).
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    unsigned minimum = 0;
    unsigned code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// A JSON string of arbitrary bytes: quotes, backslashes and control characters escaped,
// valid UTF-8 kept, every byte that is not part of valid UTF-8 written as U+FFFD.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    AppendUnicodeEscape(out, c);
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            AppendUnicodeEscape(out, 0xFFFD);
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    out += '"';
    return out;
}

// The shortest text that reads back to the same double.
std::string ShortestText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A JSON number, or the strings "inf", "-inf" and "nan" that JSON has no number for.
std::string JsonNumber(double value) {
    if (std::isnan(value)) {
        return "\"nan\"";
    }
    if (std::isinf(value)) {
        return value > 0 ? "\"inf\"" : "\"-inf\"";
    }
    return ShortestText(value);
}

std::string ItemText(const CodeItem &item) {
    switch (item.Kind) {
    case KindVariable:
        return std::string(VariableName(item.Index));
    case KindNumber:
        return ShortestText(item.Value);
    case KindRoutine:
        return std::string(RoutineName(item.Index));
    default:
        return "?";
    }
}

// Compiles and evaluates one formula and writes its JSON line.
void EvaluateOne(const std::string &formula) {
    static Code code; // a plain record of 255 items: kept off the stack
    CompileFormula(formula, code);
    const int32_t status = Engine.EvalStatus;

    std::string line = "{\"formula\":" + JsonString(formula);
    line += ",\"status\":" + std::to_string(status);
    line += ",\"message\":" + JsonString(StatusMessage(status));
    line += ",\"error_position\":" + std::to_string(Engine.ErrorPosition);
    line += ",\"code\":[";
    for (int32_t i = 0; i < code.Count; ++i) {
        if (i > 0) {
            line += ',';
        }
        line += JsonString(ItemText(code.Items[i]));
    }
    line += ']';
    if (status == StatusOk) {
        const double value = EvaluateFormula(code);
        const int32_t evalStatus = Engine.EvalStatus;
        line += ",\"value\":" + JsonNumber(value);
        line += ",\"eval_status\":" + std::to_string(evalStatus);
        line += ",\"eval_message\":" + JsonString(StatusMessage(evalStatus));
    } else {
        line += ",\"value\":null,\"eval_status\":null,\"eval_message\":null";
    }
    line += "}\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// Runs one per formula: the arguments, or with none each line of standard input.
template <typename PerFormula> int ForEachFormula(const Options &options, PerFormula perFormula) {
    if (!options.Formulas.empty()) {
        for (const std::string &formula : options.Formulas) {
            perFormula(formula);
        }
    } else {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back(); // a CR LF line break
            }
            perFormula(line);
        }
    }
    std::fflush(stdout);
    return 0;
}

int RunEvaluate(const Options &options) {
    return ForEachFormula(options, EvaluateOne);
}

// ---------------------------------------------------------------------------------------
// --sample

// The plot state after the window's start-up, with the grid options applied.
std::unique_ptr<PlotState> MakeSamplePlot(const GridOptions &grid) {
    auto plot = std::make_unique<PlotState>(); // 4 MiB of heights: never on the stack
    SetupPlotDefaults(*plot);
    plot->Xmin = grid.Xmin.value_or(plot->Xmin);
    plot->Xmax = grid.Xmax.value_or(plot->Xmax);
    plot->Ymin = grid.Ymin.value_or(plot->Ymin);
    plot->Ymax = grid.Ymax.value_or(plot->Ymax);
    if (grid.Xsegs) {
        plot->Xsegs = SegmentCount(*grid.Xsegs);
    }
    if (grid.Ysegs) {
        plot->Ysegs = SegmentCount(*grid.Ysegs);
    }
    return plot;
}

// Compiles one formula and, when that succeeds, samples it; writes its JSON line.
void SampleOne(PlotState &plot, const GridOptions &grid, const std::string &formula) {
    CompileFormula(formula, plot.Code);
    const int32_t compileStatus = Engine.EvalStatus;
    std::string line = "{\"formula\":" + JsonString(formula);
    if (compileStatus != StatusOk) {
        line += ",\"status\":" + std::to_string(compileStatus);
        line += ",\"message\":" + JsonString(StatusMessage(compileStatus));
        line += ",\"height_min\":null,\"height_max\":null,\"height_avg\":null";
        line += ",\"sample_count\":null";
        if (grid.Heights) {
            line += ",\"heights\":null";
        }
        if (grid.AutoFit) {
            line += ",\"zmin\":null,\"zmax\":null,\"zscale\":null";
        }
        line += "}\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        return;
    }

    const SampleResult result = SampleSurface(plot);
    line += ",\"status\":" + std::to_string(result.Status);
    line += ",\"message\":" + JsonString(StatusMessage(result.Status));
    line += ",\"height_min\":" + JsonNumber(plot.HeightMin);
    line += ",\"height_max\":" + JsonNumber(plot.HeightMax);
    line += ",\"height_avg\":" + JsonNumber(plot.HeightAvg);
    line += ",\"sample_count\":" + std::to_string(result.SampleCount);
    if (grid.Heights) {
        // Each stored single value written as the double it equals exactly.
        line += ",\"heights\":[";
        for (int32_t i = 0; i <= plot.Xsegs; ++i) {
            for (int32_t j = 0; j <= plot.Ysegs; ++j) {
                if (i > 0 || j > 0) {
                    line += ',';
                }
                line += JsonNumber(plot.Heights[i][j]);
            }
        }
        line += ']';
    }
    if (grid.AutoFit) {
        // Every formula is fitted from the default range, as on a fresh start.
        plot.Zmin = -10;
        plot.Zmax = 10;
        plot.Zscale = 1;
        const bool fitted = FitZRange(plot);
        line += ",\"zmin\":" + JsonNumber(plot.Zmin);
        line += ",\"zmax\":" + JsonNumber(plot.Zmax);
        line += ",\"zscale\":" + JsonNumber(plot.Zscale);
        line += fitted ? ",\"fitted\":true" : ",\"fitted\":false";
    }
    line += "}\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

int RunSample(const Options &options, PlotState &plot) {
    return ForEachFormula(
        options, [&](const std::string &formula) { SampleOne(plot, options.Grid, formula); });
}

} // namespace

int main(int argc, char **argv) {
    std::setlocale(LC_ALL, "C");
    Options options;
    std::string error;
    if (!ParseArguments(argc, argv, options, error)) {
        if (error.empty()) {
            std::cout << UsageText;
            return 0;
        }
        return UsageError(error);
    }

    // The engine as the program's start-up leaves it; the sampling plot's defaults are
    // made before the --set values are applied.
    StartEngine();
    StartPlotVariables();
    std::unique_ptr<PlotState> plot;
    if (options.RunMode == Mode::Sample) {
        plot = MakeSamplePlot(options.Grid);
    }
    for (const Assignment &set : options.Sets) {
        const int32_t slot = FindVariable(set.Name);
        if (slot < 0) {
            return UsageError("unknown variable " + set.Name);
        }
        SetVariable(slot, set.Value);
    }

    switch (options.RunMode) {
    case Mode::Evaluate:
        return RunEvaluate(options);
    case Mode::Sample:
        return RunSample(options, *plot);
    }
    return 0;
}
