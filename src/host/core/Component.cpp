#include "host/core/Component.h"

#include <algorithm>

#include "host/core/Engine.h"

namespace mb {

Component::~Component() {
    for (auto& e : sequences_)
        if (e->handle) e->handle.destroy();
}

const std::string& Component::className() const {
    static const std::string unnamed = "Component";
    return classInfo_ ? classInfo_->name : unnamed;
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_) object_->engine().componentEnabledChanged(*this);
}

void Component::startSequence(Sequence sequence) {
    Sequence::Handle h = sequence.release();
    if (!h) return;
    // A hidden object runs no sequences.
    if (!object_ || !object_->activeInHierarchy() || destroyPending_) {
        h.destroy();
        return;
    }
    h.promise().owner = this;
    h.promise().engine = &engine();
    sequences_.push_back(std::make_unique<SequenceEntry>(SequenceEntry{h}));
    SequenceEntry* entry = sequences_.back().get();
    resume(*entry);
}

bool Component::resume(SequenceEntry& entry) {
    entry.handle.promise().wait = {};
    entry.handle.resume();
    if (entry.handle.done()) {
        entry.dead = true;
        anyDead_ = true;
    }
    return true;
}

void Component::stopAllSequences() {
    for (auto& e : sequences_) e->dead = true;
    anyDead_ = !sequences_.empty();
}

std::size_t Component::runningSequences() const {
    return static_cast<std::size_t>(std::count_if(sequences_.begin(), sequences_.end(),
                                                  [](const auto& e) { return !e->dead; }));
}

void Component::invokeAfter(double scaledSeconds, std::function<void()> fn) {
    static std::uint64_t order = 0;
    const GameTime& t = engine().time();
    delayed_.push_back({t.time + scaledSeconds, t.frame, ++order, std::move(fn)});
}

void Component::runSequences() {
    const GameTime& t = engine().time();
    // Entries started during this pass have run already up to their first wait.
    const std::size_t count = sequences_.size();
    for (std::size_t i = 0; i < count; ++i) {
        SequenceEntry* e = sequences_[i].get();
        if (e->dead) continue;
        const Wait& w = e->handle.promise().wait;
        if (t.frame <= w.frame) continue;
        bool ready = false;
        switch (w.kind) {
            case Wait::Kind::None:
            case Wait::Kind::NextFrame:
                ready = true;
                break;
            case Wait::Kind::ScaledSeconds:
                ready = t.time + kTimeEpsilon >= w.until;
                break;
            case Wait::Kind::RealSeconds:
                ready = t.realTime + kTimeEpsilon >= w.until;
                break;
            case Wait::Kind::While:
                ready = !w.condition();
                break;
            case Wait::Kind::EndOfFrame:
                break;
        }
        if (ready) resume(*e);
    }
}

void Component::runEndOfFrame() {
    const std::size_t count = sequences_.size();
    for (std::size_t i = 0; i < count; ++i) {
        SequenceEntry* e = sequences_[i].get();
        if (!e->dead && e->handle.promise().wait.kind == Wait::Kind::EndOfFrame) resume(*e);
    }
}

void Component::runDelayed() {
    if (delayed_.empty()) return;
    const GameTime& t = engine().time();
    std::vector<Delayed> due;
    std::erase_if(delayed_, [&](Delayed& d) {
        if (t.frame <= d.frame || t.time + kTimeEpsilon < d.until) return false;
        due.push_back(std::move(d));
        return true;
    });
    std::sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
        return a.until != b.until ? a.until < b.until : a.order < b.order;
    });
    for (Delayed& d : due) {
        if (destroyPending_) break;
        d.fn();
    }
}

void Component::reapSequences() {
    if (!anyDead_) return;
    anyDead_ = false;
    std::erase_if(sequences_, [](const std::unique_ptr<SequenceEntry>& e) {
        if (!e->dead) return false;
        e->handle.destroy();
        return true;
    });
}

}  // namespace mb
