/*
 * Lets a script get past the two arithmetic questions without knowing their numbers beforehand.
 * Each command finds the question's text object in the running engine, works out the sum from the
 * text and presses buttons by name through the runner. For the parental gate it searches the shown
 * answer buttons for a fitting number; for the corner gate it types the number on the pad. A
 * question that is missing or does not parse ends the command with an error that says which.
 */
#include "launch/GameScriptCommands.h"

#include <optional>
#include <string>
#include <string_view>

#include "host/components/UiText.h"
#include "host/core/Engine.h"
#include "script/ScriptText.h"

namespace mb {

namespace {

using Args = std::vector<std::string>;

// An answer button of the gate: "Answer_" followed by its number.
bool isAnswerButton(const std::string& name) {
    constexpr std::string_view kPrefix = "Answer_";
    return name.starts_with(kPrefix) &&
           script::readWholeNumber(std::string_view(name).substr(kPrefix.size()));
}

// The sum a grown-up reads from the gate's question "a+b=?".
std::optional<long long> readSum(std::string_view question) {
    const std::size_t plus = question.find('+');
    if (plus == std::string_view::npos || !question.ends_with("=?")) return std::nullopt;
    const auto a = script::readWholeNumber(question.substr(0, plus));
    // For "7+5=?" the plus is at 1 and the size is 5, so this takes 5 - 1 - 3 = 1 character, "5",
    // and the sum is 12. The 3 stands for the plus and the "=?".
    const auto b = script::readWholeNumber(question.substr(plus + 1, question.size() - plus - 3));
    if (!a || !b) return std::nullopt;
    return *a + *b;
}

// The text a button shows: on its own object or on a child.
const UiText* shownText(const GameObject& button) {
    if (const UiText* t = button.getComponent<UiText>()) return t;
    // Looks one level down only and skips children that are switched off; the first child with a
    // text wins.
    for (const auto& child : button.transform().children())
        if (child->activeSelf())
            if (const UiText* t = child->getComponent<UiText>()) return t;
    return nullptr;
}

// The first shown answer button that shows the question's sum (or, not `correct`, anything
// else); returns an error text, or "".
std::string findAnswer(const Engine& engine, bool correct, std::string& button) {
    GameObject* question = engine.find("Question");
    const UiText* text = question ? question->getComponent<UiText>() : nullptr;
    if (!text) return "the parental gate is not shown (no shown text named \"Question\")";
    const std::optional<long long> sum = readSum(text->text);
    if (!sum) return "the question \"" + text->text + "\" does not read as a+b=?";
    // `button` must come in empty: it doubles as the mark that a match was found, after which the
    // remaining objects are passed over.
    engine.forEachObject([&](GameObject& o) {
        if (!button.empty() || !o.activeInHierarchy() || !isAnswerButton(o.name())) return;
        const UiText* shown = shownText(o);
        const std::optional<long long> value =
            shown ? script::readWholeNumber(shown->text) : std::nullopt;
        // With a sum of 12, a button showing 12 fits "correct" and one showing 9 fits "wrong". A
        // button without a readable number fits neither, so "wrong" still presses a real answer.
        if (value && (*value == *sum) == correct) button = o.name();
    });
    if (!button.empty()) return "";
    return std::string("no shown answer button shows ") + (correct ? "" : "anything but ") +
           "the sum " + std::to_string(*sum);
}

Status answer(ScriptRunner& runner, const Args& args) {
    if (args[0] != "correct" && args[0] != "wrong") return Error{"usage: answer correct|wrong"};
    std::string button;
    if (auto e = findAnswer(runner.engine(), args[0] == "correct", button); !e.empty())
        return Error{"answer: " + e};
    return runner.press("answer", {button});
}

// The sum a grown-up reads from the corner's question "a + b = ?".
std::optional<long long> readCornerSum(std::string_view question) {
    constexpr std::string_view kPlus = " + ", kEnd = " = ?";
    const std::size_t plus = question.find(kPlus);
    if (plus == std::string_view::npos || !question.ends_with(kEnd)) return std::nullopt;
    const auto a = script::readWholeNumber(question.substr(0, plus));
    const std::size_t second = plus + kPlus.size();
    // In "7 + 5 = ?" the plus sign's text starts at 1, so `second` is 4 and the length is 9 - 4 -
    // 4 = 1, which leaves "5".
    const auto b =
        script::readWholeNumber(question.substr(second, question.size() - kEnd.size() - second));
    if (!a || !b) return std::nullopt;
    return *a + *b;
}

// Types the corner gate's sum (or the next number up) on its number pad and presses OK.
Status cornerAnswer(ScriptRunner& runner, const Args& args) {
    if (args[0] != "correct" && args[0] != "wrong")
        return Error{"usage: corner-answer correct|wrong"};
    GameObject* question = runner.engine().find("CornerQuestion");
    const UiText* text = question ? question->getComponent<UiText>() : nullptr;
    if (!text)
        return Error{
            "corner-answer: the corner's gate is not shown (no shown text named "
            "\"CornerQuestion\")"};
    const std::optional<long long> sum = readCornerSum(text->text);
    if (!sum)
        return Error{"corner-answer: the question \"" + text->text +
                     "\" does not read as a + b = ?"};
    // With a sum of 12, "correct" presses Pad_1, Pad_2 and Pad_ok, and "wrong" presses Pad_1,
    // Pad_3 and Pad_ok. The first press that fails ends the command, so OK is not pressed on a
    // half-typed number.
    const std::string typed = std::to_string(args[0] == "correct" ? *sum : *sum + 1);
    for (const char digit : typed)
        if (Status s = runner.press("corner-answer", {std::string("Pad_") + digit}); !s) return s;
    return runner.press("corner-answer", {"Pad_ok"});
}

}  // namespace

// Built once, on the first call, so the reference stays valid for callers that keep it.
const std::vector<RunnerCommand>& gameScriptCommands() {
    static const std::vector<RunnerCommand> commands = {
        {"answer correct|wrong",
         "read the parental gate's question (a+b=?) and click an answer button that shows the "
         "sum, or one that does not",
         answer},
        {"corner-answer correct|wrong",
         "read the grown-ups' corner gate's question (a + b = ?) and type the sum on its number "
         "pad, or the next number up, then press OK",
         cornerAnswer},
    };
    return commands;
}

// Returns a new list, leaving both sources unchanged. parseCommandLine uses it for the help, while
// launch() passes on only the game's own commands.
std::vector<RunnerCommand> allScriptCommands() {
    std::vector<RunnerCommand> all = ScriptRunner::builtInCommands();
    const auto& game = gameScriptCommands();
    all.insert(all.end(), game.begin(), game.end());
    return all;
}

}  // namespace mb
