/*
 * Runs a component's timed work: sequences, which are coroutines resumed when their wait is over,
 * and delayed calls. launch registers a sequence and runs it to its first wait, and the run
 * methods resume it from there as time passes. Ending or stopping only marks a task as over;
 * reapSequences later frees the coroutine and drops the task. This split matters because a
 * sequence may stop itself while it is running.
 */
#include "host/core/Component.h"

#include <algorithm>

#include "host/core/ClassInfo.h"
#include "host/core/ComponentHost.h"
#include "host/core/Engine.h"

namespace mb {

namespace {
// Parts start after the sequences they are parts of; freeing from the back frees a part first.
void destroyOver(std::vector<std::shared_ptr<SequenceTask>>& tasks, bool all) {
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
        SequenceTask& t = **it;
        if ((all || t.over) && t.coroutine) {
            t.coroutine.destroy();
            // Clearing the handle keeps a later pass from destroying the same coroutine twice.
            t.coroutine = {};
            t.over = true;
        }
    }
}
}  // namespace

Component::~Component() {
    destroyOver(sequences_, true);
}

const std::string& Component::className() const {
    static const std::string unnamed = "Component";
    return classInfo_ ? classInfo_->name : unnamed;
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // engine() goes through the object, so it must not be called before the component is attached
    // to one.
    if (object_) engine().objects().livenessChanged();
    ComponentHost::enabledChanged(*this);
}

// Reached when a class has no update of its own. An override that calls this one would mark itself
// as having nothing to run.
void Component::update() {
    learnedNothingToRun(noUpdate_);
}

void Component::animate(const GameTime&) {
    learnedNothingToRun(noAnimate_);
}

void Component::onOverlay(Overlay&) {
    learnedNothingToRun(noOverlay_);
}

void Component::learnedNothingToRun(bool& flag) {
    flag = true;
    if (object_) engine().objects().momentsLearned();
}

SequenceHandle Component::startSequence(Sequence sequence) {
    return SequenceHandle(launch(std::move(sequence)));
}

std::shared_ptr<SequenceTask> Component::launch(Sequence sequence) {
    // release hands the coroutine over, so each way out from here must destroy it or store it in a
    // task.
    Sequence::Handle h = sequence.release();
    if (!h) return nullptr;
    // A hidden object runs no sequences.
    if (!object_ || !object_->activeInHierarchy() || destroyPending_) {
        h.destroy();
        return nullptr;
    }
    auto task = std::make_shared<SequenceTask>();
    task->coroutine = h;
    task->owner = this;
    // The promise must know its owner, engine and task before the first resume, since the body
    // starts running there.
    h.promise().owner = this;
    h.promise().engine = &engine();
    h.promise().task = task.get();
    // Listed before it runs, so that parts launched by its body come after it, as destroyOver
    // expects.
    sequences_.push_back(task);
    noteTimed();
    resume(*task);
    return task;
}

void Component::resume(SequenceTask& task) {
    // The old wait is cleared before the body goes on, because the body sets its next one while it
    // runs.
    task.coroutine.promise().wait = {};
    task.part.reset();
    task.coroutine.resume();
    if (!task.coroutine.done()) return;
    task.over = true;
    anyOver_ = true;
    // Those that await its end go on at once, in the order they began to wait.
    const auto waiters = std::move(task.waiters);
    task.waiters.clear();
    for (const auto& weak : waiters) {
        const std::shared_ptr<SequenceTask> w = weak.lock();
        // A waiter may have been stopped, or have moved on to another wait, while earlier waiters
        // ran. The test of over comes first because the coroutine of a finished task may be gone
        // already.
        if (!w || w->over || w->coroutine.promise().wait.awaited.lock().get() != &task) continue;
        w->owner->resume(*w);
    }
}

void Component::stop(SequenceTask& task) {
    std::shared_ptr<SequenceTask> part;
    // Follows the chain of awaited parts: if A awaits B and B awaits C, stopping A marks all
    // three.
    for (SequenceTask* t = &task; t; t = part.get()) {
        t->over = true;
        part = t->part.lock();
    }
    anyOver_ = true;
}

void Component::stopSequence(const SequenceHandle& handle) {
    const std::shared_ptr<SequenceTask> t = handle.task_.lock();
    if (t && t->owner == this && !t->over) stop(*t);
}

void Component::stopAllSequences() {
    // No chain is followed here, since every task in the list is marked anyway.
    for (auto& t : sequences_) t->over = true;
    anyOver_ = anyOver_ || !sequences_.empty();
}

std::size_t Component::runningSequences() const {
    return static_cast<std::size_t>(std::count_if(sequences_.begin(), sequences_.end(),
                                                  [](const auto& t) { return !t->over; }));
}

void Component::invokeAfter(double scaledSeconds, std::function<void()> fn) {
    static std::uint64_t order = 0;
    const GameTime& t = engine().time();
    // The current frame is stored so that even a delay of 0 waits for a later frame: asked for in
    // frame 10, it runs in frame 11 at the earliest. The order number settles ties between calls
    // due at the same time.
    delayed_.push_back({t.time + scaledSeconds, t.frame, ++order, std::move(fn)});
    noteTimed();
}

void Component::noteTimed() {
    if (timed_) return;
    timed_ = true;
    engine().objects().timedChanged();
}

void Component::runSequences() {
    const GameTime& t = engine().time();
    // Entries started during this pass have run already up to their first wait.
    const std::size_t count = sequences_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Resuming may add to the list and move its storage, so the loop goes by index. The task
        // itself stays in place behind its shared pointer. reapSequences must not run during this
        // pass, as it would shrink the list below the count.
        SequenceTask* task = sequences_[i].get();
        if (task->over) continue;
        const Wait& w = task->coroutine.promise().wait;
        // A wait marked with frame 7 is first looked at in frame 8, even if its time is already
        // up.
        if (t.frame <= w.frame) continue;
        bool ready = false;
        switch (w.kind) {
            case Wait::Kind::None:
            case Wait::Kind::NextFrame:
                ready = true;
                break;
            case Wait::Kind::ScaledSeconds:
                // The tolerance keeps a rounding error in the summed time from delaying the
                // sequence by a whole frame.
                ready = t.time + kTimeEpsilon >= w.until;
                break;
            case Wait::Kind::RealSeconds:
                ready = t.realTime + kTimeEpsilon >= w.until;
                break;
            case Wait::Kind::While:
                ready = !w.condition();
                break;
            case Wait::Kind::Awaited: {
                // One that ran to its end resumed this one at once; here it was stopped.
                const std::shared_ptr<SequenceTask> awaited = w.awaited.lock();
                ready = !awaited || awaited->over;
                break;
            }
            // Left waiting here; runEndOfFrame resumes these.
            case Wait::Kind::EndOfFrame:
                break;
        }
        if (ready) resume(*task);
    }
}

void Component::runEndOfFrame() {
    const std::size_t count = sequences_.size();
    for (std::size_t i = 0; i < count; ++i) {
        SequenceTask* task = sequences_[i].get();
        if (!task->over && task->coroutine.promise().wait.kind == Wait::Kind::EndOfFrame)
            resume(*task);
    }
}

void Component::runDelayed() {
    if (delayed_.empty()) return;
    const GameTime& t = engine().time();
    std::vector<Delayed> due;
    // Due calls are moved out before any of them runs, because a call may use invokeAfter and so
    // change the list.
    std::erase_if(delayed_, [&](Delayed& d) {
        if (t.frame <= d.frame || t.time + kTimeEpsilon < d.until) return false;
        due.push_back(std::move(d));
        return true;
    });
    // Calls run by due time, not by when they were requested: one due at 1.5 goes before one due
    // at 2.0 that was asked for earlier.
    std::sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
        return a.until != b.until ? a.until < b.until : a.order < b.order;
    });
    for (Delayed& d : due) {
        // An earlier call may have had the component destroyed; the remaining ones are then
        // dropped.
        if (destroyPending_) break;
        d.fn();
    }
}

void Component::reapSequences() {
    if (!anyOver_) return;
    // Lowered before the coroutines are destroyed, so that a mark set meanwhile lasts until the
    // next call.
    anyOver_ = false;
    // Must come before the removal: a coroutine handle does not free its coroutine when it goes
    // away.
    destroyOver(sequences_, false);
    std::erase_if(sequences_, [](const std::shared_ptr<SequenceTask>& t) { return t->over; });
}

}  // namespace mb
