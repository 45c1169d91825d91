#include "host/core/Sequence.h"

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
}
}  // namespace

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
