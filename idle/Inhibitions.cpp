/*
 * Keeps the inhibitions in a map keyed by cookie; the caller stored with an entry decides who may
 * remove it, counts towards that caller's limit and marks what goes when it leaves.
 */
#include "idle/Inhibitions.h"

#include <algorithm>
#include <iterator>

std::size_t TInhibitions::HeldBy(const std::string& caller) const {
  return static_cast<std::size_t>(std::count_if(
      held_.begin(), held_.end(), [&](const auto& held) { return held.second.caller == caller; }));
}

std::uint32_t TInhibitions::Add(const std::string& caller, const std::string& application,
                                const std::string& reason) {
  // With 63 held one more still fits; at 64 the answer is 0, which no entry has as its cookie.
  if (HeldBy(caller) >= kMostPerCaller) return 0;
  // Never 0 (no cookie), never one in use, also once the count wraps.
  while (next_ == 0 || held_.count(next_) != 0) ++next_;
  const std::uint32_t cookie = next_++;
  held_[cookie] = {caller, application, reason};
  return cookie;
}

TInhibitions::TRemoved TInhibitions::Remove(const std::string& caller, std::uint32_t cookie) {
  const auto found = held_.find(cookie);
  if (found == held_.end()) return TRemoved::Unknown;
  if (found->second.caller != caller) return TRemoved::NotYours;
  held_.erase(found);
  return TRemoved::Done;
}

std::size_t TInhibitions::CallerGone(const std::string& caller) {
  return static_cast<std::size_t>(
      std::erase_if(held_, [&](const auto& held) { return held.second.caller == caller; }));
}

// The pointer leads into the map itself: it dangles once that entry is removed, while adding other
// entries leaves it valid.
const TInhibitions::TInhibition* TInhibitions::Find(std::uint32_t cookie) const {
  const auto found = held_.find(cookie);
  return found != held_.end() ? &found->second : nullptr;
}
