#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "EngineFixture.h"
#include "RunProgram.h"
#include "host/base/JsonData.h"
#include "host/components/HitBox.h"
#include "host/components/TriggerVolume.h"
#include "host/components/UiButton.h"
#include "menu/TutorialFinger.h"
#include "minigames/DragableObject.h"
#include "minigames/Item.h"
#include "minigames/MiniGamesManager.h"

namespace {

class MiniGameScenes : public EngineTest {};

// What the controller, the items and the hero rely on in each real scene.
TEST_F(MiniGameScenes, EachSceneHoldsWhatItsGameNeeds) {
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        makeEngine();
        ASSERT_TRUE(engine->loadSceneNow("MiniGame_" + std::to_string(n))) << *engine->fatalError();
        const mb::MiniGamesManager& game = *mb::MiniGamesManager::instance.get();
        const auto at = static_cast<std::size_t>(n);
        EXPECT_EQ(game.miniGameIndex, n);
        ASSERT_FALSE(game.itemsUi.empty());
        EXPECT_EQ(game.itemSprites.size(), game.itemsUi.size());
        for (std::size_t k = 0; k < game.itemsUi.size(); ++k)
            EXPECT_EQ(game.itemsUi[k]->gameObject().name(), "Slot_" + std::to_string(k));
        ASSERT_GT(game.lastAnimators.size(), at);
        EXPECT_TRUE(game.lastAnimators[at]);
        EXPECT_FALSE(game.lastAnimators[at]->enabled()) << "enabled by the ending";
        // A round lasts a minute or more: each kind takes several catches, one item at a time.
        EXPECT_GE(game.spawnDelay, 2.0f);
        EXPECT_GE(game.waitSecondsToFinish, 3.0f);

        mb::GameObject& item = *game.ItemPrefab.get();
        const mb::Item& logic = *item.getComponent<mb::Item>();
        mb::GameObject& picture = item.transform().firstChild()->gameObject();
        EXPECT_EQ(picture.tag(), "item");
        EXPECT_NE(picture.getComponent<mb::HitBox>(), nullptr);
        ASSERT_GT(logic.soundList.size(), at);
        EXPECT_FALSE(logic.soundList[at].audioClips.empty());
        EXPECT_GE(logic.forCollectNeeds, 4.0f);

        const mb::DragableObject& hero = *game.dragableObj.get();
        EXPECT_EQ(hero.gameObject().name(), "Hero");
        EXPECT_NE(hero.gameObject().getComponent<mb::TriggerVolume>(), nullptr);
        ASSERT_GT(hero.animators.size(), at);
        EXPECT_TRUE(hero.animators[at]);

        // The idle hint points at the hero; where the hero is not dragged, it only points.
        const mb::TutorialFinger& hint =
            *engine->find("TutorialFinger")->getComponent<mb::TutorialFinger>();
        EXPECT_FALSE(hint.notMiniGame);
        EXPECT_EQ(hint.movableObjPoint.get(), &hero.transform());
        EXPECT_EQ(hint.isJiraffeMode, n == 0 || n == 2 || n == 5);

        EXPECT_EQ(game.catWithBallons.empty(), n != 5);
        EXPECT_EQ(game.bearZZZParticle.empty(), n != 6);
        EXPECT_EQ(hero.astronavti.empty(), n != 7);
        EXPECT_EQ(engine->find("Jump_btn") != nullptr, n == 2);
        const mb::UiButton* back = engine->find("Return_btn")->getComponent<mb::UiButton>();
        ASSERT_EQ(back->onClick.size(), 1u);
        EXPECT_EQ(back->onClick[0].op->name, "OnClickReturnMainScene");
        EXPECT_EQ(back->onClick[0].arg.text, "home");
    }
}

// How a child plays a mini-game in a script: taps, drags or the jump control, and then the wait
// for the celebration and the way back to the menu. Once the game is over the taps and drags find
// nothing and say so.
std::string playScript(int n) {
    std::string s;
    auto repeat = [&](const std::string& lines, int times) {
        for (int i = 0; i < times; ++i) s += lines;
    };
    if (n == 0 || n == 5) {
        repeat("tap-tagged item\nwait 0.4\n", 150);
    } else if (n == 2) {
        repeat("click Jump_btn\nwait 1.2\n", 35);
        s += "wait 40\n";
    } else {
        repeat("drag-onto Hero item 0.5\nwait 0.5\n", 150);
    }
    return s + "wait 8\nexpect-scene MainScene\n";
}

// Where the level events of a mini-game stand in analytics.jsonl after `from`: the start, and
// the finish line; npos when missing.
struct LevelLines {
    std::size_t start = std::string::npos;
    std::string finish;
    std::size_t end = std::string::npos;
};
LevelLines levelLines(const std::string& events, int n, std::size_t from = 0) {
    LevelLines out;
    const std::string name = "\"level_name\":\"minigame_" + std::to_string(n) + "\"";
    out.start = events.find("{\"event\":\"level_start\",\"params\":{" + name, from);
    if (out.start == std::string::npos) return out;
    const std::size_t finish =
        events.find("{\"event\":\"level_finish\",\"params\":{" + name, out.start);
    if (finish == std::string::npos) return out;
    out.end = events.find('\n', finish);
    out.finish = events.substr(finish, out.end - finish);
    return out;
}

// The runner's only remarks are the taps and drags that found nothing.
void expectOnlyNothingFoundRemarks(const std::string& err) {
    const std::regex remark(R"(.*script\.txt:\d+: (tap-tagged|drag-onto): no object tagged "item" )"
                            R"(on the screen; nothing (tapped|dragged))");
    for (const std::string& line : linesOf(err))
        ASSERT_TRUE(std::regex_match(line, remark)) << line;
}

TEST(MiniGamePlay, EachGameStartedDirectlyIsPlayedToItsEndAndWon) {
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        TempFolder folder;
        const ProgramRun run =
            runMusicBox(folder, playScript(n), "--scene MiniGame_" + std::to_string(n));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        expectOnlyNothingFoundRemarks(run.err);
        const LevelLines level =
            levelLines(readText(folder.path() / "data" / "analytics.jsonl"), n);
        ASSERT_NE(level.start, std::string::npos);
        EXPECT_NE(level.finish.find("\"result\":\"win\""), std::string::npos) << level.finish;
    }
}

TEST(MiniGamePlay, EveryGameIsChosenInTheMenuPlayedToItsEndAndWonFromAFreshLaunch) {
    // The carousel opens on Piano; two turns bring the games to the centre, whose tap opens the
    // panel. After each game the menu opens with the panel shown, so the next choice is a click.
    std::string script =
        "wait 3\nexpect-scene MainScene\n"
        "press 700 540\nmove 1000 540\nrelease\nwait 0.5\n"
        "press 700 540\nmove 1000 540\nrelease\nwait 0.5\n"
        "click Games_btn\nwait 1\n";
    for (int n = 0; n < 8; ++n) {
        const std::string scene = "MiniGame_" + std::to_string(n);
        script += "click " + scene + "\nwait 1.5\nexpect-scene " + scene + "\n" + playScript(n);
    }
    TempFolder folder;
    script += "dump " + (folder.path() / "menu.json").string() + "\n";
    const ProgramRun run = runMusicBox(folder, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectOnlyNothingFoundRemarks(run.err);

    const std::string events = readText(folder.path() / "data" / "analytics.jsonl");
    std::size_t from = 0;
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        const LevelLines level = levelLines(events, n, from);
        ASSERT_NE(level.start, std::string::npos) << events;
        ASSERT_NE(level.end, std::string::npos) << events;
        EXPECT_NE(level.finish.find("\"result\":\"win\""), std::string::npos) << level.finish;
        from = level.end;
    }
    // Back in the menu, with the mini-games panel open.
    const auto dump = mb::parseJson(readText(folder.path() / "menu.json"));
    ASSERT_TRUE(dump) << dump.error();
    bool panelShown = false;
    for (const mb::Data& o : dump->find("objects")->asArray())
        if (o.find("path")->asString() == "Canvas/MiniGamesPanel")
            panelShown = o.find("shownInHierarchy")->asBool();
    EXPECT_TRUE(panelShown);
}

}  // namespace
