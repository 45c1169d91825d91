/*
 * Checks how a transform's world placement follows from its own values and those of its parents,
 * and how reparenting, sibling order, hiding and the camera build on that. Most tests start from
 * the same pair: a moved, turned and scaled parent with one child, so a missing step in the chain
 * gives a visibly different number. The engine owns the objects, and the tests hold plain pointers
 * and references to them.
 */
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/components/Camera.h"
#include "host/components/ScreenView.h"

namespace {

// Allows a small error because turning by 90 degrees in floating point does not give exact zeros.
void expectNear(mb::Vec3 actual, mb::Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << "y";
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << "z";
}

class TransformTest : public EngineTest {
protected:
    // Parent at (10, 0), turned a quarter left and scaled by 2: its local (a, b) is world
    // (10 - 2b, 2a).
    TransformTest() {
        makeEngine();
        mb::GameObject& p = engine->createObject("Parent");
        p.transform().setLocalPosition({10, 0, 0});
        p.transform().setLocalRotation(90);
        p.transform().setLocalScale({2, 2, 1});
        parent = &p.transform();
        child = &engine->createObject("Child", parent).transform();
        // By the rule above, local (1, 0) lies at world (10, 2), the starting point of most tests.
        child->setLocalPosition({1, 0, 0});
    }
    std::vector<std::string> rootNames() const {
        std::vector<std::string> names;
        for (const auto& r : engine->roots()) names.push_back(r->name());
        return names;
    }
    // Both point into objects of the current engine, so calling `makeEngine` again in a test would
    // leave them dangling.
    mb::Transform* parent;
    mb::Transform* child;
};

TEST_F(TransformTest, WorldPlacementGoesThroughTheParents) {
    expectNear(child->position(), {10, 2, 0});
    EXPECT_FLOAT_EQ(child->rotation(), 90);
    EXPECT_EQ(child->lossyScale(), (mb::Vec3{2, 2, 1}));
    // The way back from world to local: 10 - 2b = 0 gives b = 5, and 2a = 0 gives a = 0.
    child->setPosition({0, 0, 0});
    expectNear(child->localPosition(), {0, 5, 0});
}

TEST_F(TransformTest, TranslateAlongOwnAxesTurnsButDoesNotScale) {
    // The child's own x axis points up after the parent's quarter turn, so y goes from 2 to 5. Had
    // the parent's scale counted, it would be 8.
    child->translateOwnAxes({3, 0, 0});
    expectNear(child->position(), {10, 5, 0});
}

TEST_F(TransformTest, ReparentingKeepsWorldPlacementOrLocalValuesAsAsked) {
    mb::Transform& other = engine->createObject("Other").transform();
    // Without a second argument the world placement is kept and the local values are worked out
    // anew.
    child->setParent(&other);
    expectNear(child->position(), {10, 2, 0});
    EXPECT_FLOAT_EQ(child->rotation(), 90);
    EXPECT_EQ(child->lossyScale(), (mb::Vec3{2, 2, 1}));
    EXPECT_EQ(parent->childCount(), 0);
    EXPECT_EQ(other.child(0), child);

    // With false the local values stay. Under Other they equalled the world position (10, 2), so
    // that pair is now read relative to Parent and the child moves in the world.
    child->setParent(parent, false);
    expectNear(child->localPosition(), {10, 2, 0});
    EXPECT_EQ(child->gameObject().path(), "Parent/Child");

    // Without a parent the child becomes a root and goes to the end of the root list.
    child->setParent(nullptr);
    EXPECT_EQ(rootNames(), (std::vector<std::string>{"Parent", "Other", "Child"}));
    child->setParent(parent);
    // The request is ignored, and both existing links stay as they were.
    parent->setParent(child);  // would make it its own ancestor
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(child->parent(), parent);
}

TEST_F(TransformTest, WorldPlacementFollowsEveryChangeAboveAfterItWasRead) {
    mb::Transform& grandchild = engine->createObject("Grandchild", child).transform();
    // In the parent's space this is (1, 1), which gives world (10 - 2, 2) = (8, 2).
    grandchild.setLocalPosition({0, 1, 0});
    struct Change {
        const char* what;
        std::function<void()> apply;
        mb::Vec3 expected;  // the grandchild's world position afterwards
    };
    mb::Transform& other = engine->createObject("Other").transform();
    other.setLocalPosition({0, 100, 0});
    // The changes add up, so their order matters. Moving the parent to x = 20 gives 20 - 2 = 18;
    // without the turn it is 20 + 2 = 22, and at scale 1 it is 21. Each position is read before
    // the next change, so a world value remembered from an earlier read and not renewed would fail
    // the following row.
    const Change changes[] = {
        {"read only", [] {}, {8, 2, 0}},
        {"parent moved",
         [&] {
             parent->setLocalPosition({20, 0, 0});
         },
         {18, 2, 0}},
        {"parent turned back", [&] { parent->setLocalRotation(0); }, {22, 2, 0}},
        {"parent scaled",
         [&] {
             parent->setLocalScale({1, 1, 1});
         },
         {21, 1, 0}},
        {"child anchored",
         [&] {
             child->setAnchoredPosition({5, 5});
         },
         {25, 6, 0}},
        {"child placed in the world",
         [&] {
             // Leaves the child at local (-20, 0), which the move to Other keeps: (-20, 0 + 100 +
             // 1) is the next row's result.
             child->setPosition({0, 0, 0});
         },
         {0, 1, 0}},
        {"child moved to another parent", [&] { child->setParent(&other, false); }, {-20, 101, 0}},
        {"new parent moved by a tween",
         [&] {
             // A tween of zero length still needs a frame to run before its end value is in place.
             engine->tweens().moveY(other, 200, 0);
             frames(1);
         },
         {-20, 201, 0}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        expectNear(grandchild.position(), c.expected);
    }
}

TEST_F(TransformTest, SiblingOrderMovesAndClamps) {
    for (const char* name : {"B", "C", "D"}) engine->createObject(name, parent);
    // Child and "C" share a first letter, so the string alone cannot tell them apart; the index
    // checks do.
    auto order = [&] {
        std::string s;
        for (int i = 0; i < parent->childCount(); ++i)
            s += parent->child(i)->gameObject().name()[0];
        return s;
    };
    EXPECT_EQ(order(), "CBCD");
    child->setAsLastSibling();
    EXPECT_EQ(order(), "BCDC");
    child->setAsFirstSibling();
    EXPECT_EQ(order(), "CBCD");
    // The index counts after the child is taken out: B, C, D with the child put in at 2 gives B,
    // C, Child, D.
    child->setSiblingIndex(2);
    EXPECT_EQ(child->siblingIndex(), 2);
    EXPECT_EQ(order(), "BCCD");
    // An index past the end is brought down to the last place, 3 among four children.
    child->setSiblingIndex(99);
    EXPECT_EQ(child->siblingIndex(), 3);
    EXPECT_EQ(parent->firstChild()->gameObject().name(), "B");
    EXPECT_EQ(parent->lastChild(), child);
    EXPECT_EQ(parent->child(4), nullptr);
}

TEST_F(TransformTest, MovingUnderAHiddenParentHidesTheObject) {
    mb::GameObject& hidden = engine->createObject("Hidden");
    hidden.setActive(false);
    child->setParent(&hidden.transform());
    // The child's own flag is untouched; it is hidden only through its parent, which is why moving
    // it back is enough for `find` to see it again.
    EXPECT_TRUE(child->gameObject().activeSelf());
    EXPECT_FALSE(child->gameObject().activeInHierarchy());
    EXPECT_EQ(engine->find("Child"), nullptr);
    child->setParent(parent);
    EXPECT_EQ(engine->find("Child"), &child->gameObject());
}

TEST_F(TransformTest, MainCameraConvertsBetweenScreenAndWorld) {
    mb::GameObject& cam = engine->createObject("Camera");
    cam.transform().setLocalPosition({2, 3, -10});
    cam.addComponent<mb::Camera>();
    mb::GameObject& tagged = engine->createObject("Tagged");
    tagged.setTag("MainCamera");
    tagged.transform().setLocalPosition({100, 0, -10});
    tagged.addComponent<mb::Camera>().orthographicSize = 10;
    EXPECT_EQ(mb::ScreenView(*engine).camera(), tagged.getComponent<mb::Camera>())
        << "the tagged one";
    // An inactive camera is passed over even when it has the tag.
    tagged.setActive(false);
    EXPECT_EQ(mb::ScreenView(*engine).camera(), cam.getComponent<mb::Camera>())
        << "else the first one";

    // Half the height is 5 world units over 540 pixels.
    const mb::ScreenView view(*engine);
    // The third screen value is the distance in front of the camera: -10 + 10 = 0. The centre of a
    // 1920 by 1080 screen falls on the camera's own x and y.
    expectNear(view.toWorld({960, 540, 10}), {2, 3, 0});
    // The top right corner is 960 pixels across, about 8.89 units, and 540 up, 5 units; at
    // distance 0 the point lies in the camera's plane.
    expectNear(view.toWorld({1920, 1080, 0}), {2 + 960 * 5 / 540.0f, 8, -10});
    expectNear(view.toScreen({2 + 960 * 5 / 540.0f, 8, 0}), {1920, 1080, 10});
}

}  // namespace
