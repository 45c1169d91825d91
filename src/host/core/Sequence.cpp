#include "host/core/Sequence.h"

#include "host/core/Component.h"
#include "host/core/Engine.h"

namespace mb {

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (h_) h_.destroy();
        h_ = other.h_;
        other.h_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (h_) h_.destroy();
}

namespace {
void setWait(Sequence::Handle h, Wait::Kind kind, double until) {
    Wait& w = h.promise().wait;
    w.kind = kind;
    w.until = until;
    w.frame = h.promise().engine->time().frame;
    w.condition = nullptr;
    w.awaited.reset();
}

void awaitEnd(Sequence::Handle h, const std::shared_ptr<SequenceTask>& awaited) {
    setWait(h, Wait::Kind::Awaited, 0);
    h.promise().wait.awaited = awaited;
    awaited->waiters.push_back(h.promise().task->weak_from_this());
}
}  // namespace

bool SequenceHandle::running() const {
    const std::shared_ptr<SequenceTask> t = task_.lock();
    return t && !t->over;
}

void SequenceHandle::await_suspend(Sequence::Handle awaiting) const {
    // await_ready() saw it running, and nothing ran since.
    awaitEnd(awaiting, task_.lock());
}

bool SequenceAwaiter::await_suspend(Sequence::Handle awaiting) {
    SequenceTask& whole = *awaiting.promise().task;
    Component& owner = *whole.owner;
    // A stopped sequence runs up to its next wait and no further: its part never starts.
    if (whole.over) return true;
    std::shared_ptr<SequenceTask> part = owner.launch(std::move(inner_));
    if (whole.over) return true;  // the part's first steps stopped the whole
    if (!part) {
        // The component can run no sequence now (it is being destroyed).
        owner.stop(whole);
        return true;
    }
    if (part->over) return false;  // it ran to its end at once
    awaitEnd(awaiting, part);
    whole.part = part;
    return true;
}

void WaitForSeconds::await_suspend(Sequence::Handle h) const {
    setWait(h, Wait::Kind::ScaledSeconds, h.promise().engine->time().time + seconds);
}

void WaitForSecondsRealtime::await_suspend(Sequence::Handle h) const {
    setWait(h, Wait::Kind::RealSeconds, h.promise().engine->time().realTime + seconds);
}

void WaitForEndOfFrame::await_suspend(Sequence::Handle h) const {
    setWait(h, Wait::Kind::EndOfFrame, 0);
}

void NextFrame::await_suspend(Sequence::Handle h) const {
    setWait(h, Wait::Kind::NextFrame, 0);
}

void WaitWhile::await_suspend(Sequence::Handle h) const {
    setWait(h, Wait::Kind::While, 0);
    h.promise().wait.condition = condition;
}

}  // namespace mb
