/*
 * Starts making the bank on another thread in the constructor; the first ifReady() that finds it
 * done, or else the first bank(), moves it over through take().
 */
#include "host/audio/BackgroundClipBank.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace mb {

BackgroundClipBank::BackgroundClipBank(std::map<std::string, ClipSource> catalogue,
                                       ClipBankOptions options, ClipBank::Report report)
    : catalogue_(std::move(catalogue)), report_(std::move(report)) {
    if (options.threads == 0) options.threads = makingThreads(std::thread::hardware_concurrency());
    making_ = std::async(std::launch::async, [this, options] {
        std::vector<std::string> messages;
        ClipBank bank = ClipBank::load(
            catalogue_, options, [&messages](const std::string& m) { messages.push_back(m); });
        return Made{std::move(bank), std::move(messages)};
    });
}

BackgroundClipBank::~BackgroundClipBank() {
    // The making reads the catalogue to the end.
    if (making_.valid()) making_.wait();
}

unsigned BackgroundClipBank::makingThreads(unsigned machineThreads) {
    // A count of 0 (unknown), 1 or 2 gives one thread; 3 or more gives two.
    return std::clamp(machineThreads, 2u, 3u) - 1;
}

void BackgroundClipBank::take() {
    // get() empties the future, so this runs only while bank_ is unset.
    Made made = making_.get();
    bank_.emplace(std::move(made.bank));
    for (const std::string& m : made.messages) report_(m);
}

const ClipBank* BackgroundClipBank::ifReady() {
    // bank_ is tested first because wait_for() on an emptied future is undefined; the zero wait
    // only polls.
    if (!bank_ && making_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) take();
    return bank_ ? &*bank_ : nullptr;
}

const ClipBank& BackgroundClipBank::bank() {
    if (!bank_) take();
    return *bank_;
}

}  // namespace mb
