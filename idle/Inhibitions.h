// What keeps the saver off on a program's word: the inhibitions of
// org.freedesktop.ScreenSaver's Inhibit, each held by the bus connection that
// asked for it (a video player), and gone with it.
//
//   std::uint32_t cookie = held.Add(caller, application, reason);  // 0: too many
//   held.Remove(caller, cookie);   // Done, or Unknown / NotYours (nothing changes)
//   held.CallerGone(caller);       // it left the bus: how many of its went
//   held.Any();
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class TInhibitions {
 public:
  // A caller that asks for more is refused: no one program fills our memory.
  static constexpr std::size_t kMostPerCaller = 64;

  struct TInhibition {
    std::string caller;  // the bus connection's unique name
    std::string application;
    std::string reason;
  };
  enum class TRemoved { Done, Unknown, NotYours };

  std::uint32_t Add(const std::string& caller, const std::string& application,
                    const std::string& reason);
  TRemoved Remove(const std::string& caller, std::uint32_t cookie);
  std::size_t CallerGone(const std::string& caller);
  bool Any() const { return !held_.empty(); }
  const TInhibition* Find(std::uint32_t cookie) const;

 private:
  std::size_t HeldBy(const std::string& caller) const;

  std::map<std::uint32_t, TInhibition> held_;
  std::uint32_t next_ = 1;
};
