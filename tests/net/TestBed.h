// SPDX-License-Identifier: GPL-2.0-or-later
// Two sides of an online match in one process, over a link of the test's own: seeded delay,
// jitter, loss, duplication and reordering, in a clock of the test's own. Each side is a whole
// runner; as the game's variables are the program's, each side's are put in place before its
// session touches them.
#pragma once

#include <time.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/MatchSnapshot.h"
#include "game/MatchState.h"
#include "net/Session.h"
#include "runner/OnlineMatch.h"
#include "runner/Runner.h"

namespace nettest {

struct WireShape {
  int DelayMs = 0;     // one way
  int JitterMs = 0;    // each packet's delay moves by up to this either way
  double Loss = 0.0;   // share of packets dropped
  double Twice = 0.0;  // share sent twice
  double Late = 0.0;   // share held back a further 10..40 ms, behind later ones
};

// One direction of the link.
class Wire {
 public:
  Wire(WireShape shape, std::uint64_t seed) : shape_(shape), random_(seed) {}
  void Put(const std::uint8_t* data, std::size_t size, std::int64_t now) {
    if (Chance(shape_.Loss)) return;
    const int copies = Chance(shape_.Twice) ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
      std::int64_t delay = shape_.DelayMs * 1000;
      if (shape_.JitterMs > 0) delay += Uniform(-shape_.JitterMs * 1000, shape_.JitterMs * 1000);
      if (Chance(shape_.Late)) delay += Uniform(10'000, 40'000);
      queue_.emplace(now + std::max<std::int64_t>(delay, 0), std::vector<std::uint8_t>(data, data + size));
    }
  }
  bool HasDue(std::int64_t now) const { return !queue_.empty() && queue_.begin()->first <= now; }
  // The packets due by `now`, in the order they arrive.
  template <class Deliver>
  void Due(std::int64_t now, Deliver deliver) {
    while (!queue_.empty() && queue_.begin()->first <= now) {
      std::vector<std::uint8_t> bytes = std::move(queue_.begin()->second);
      queue_.erase(queue_.begin());
      deliver(bytes);
    }
  }

 private:
  bool Chance(double p) { return p > 0 && std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  std::int64_t Uniform(std::int64_t a, std::int64_t b) {
    return std::uniform_int_distribution<std::int64_t>(a, b)(random_);
  }
  WireShape shape_;
  std::mt19937_64 random_;
  std::multimap<std::int64_t, std::vector<std::uint8_t>> queue_;
};

// A key event of a side's script: at its own tick, a key of either set.
struct ScriptKey {
  std::uint32_t Tick;
  std::int16_t Code;
  bool Down;
};

// Puts a side's game variables in place before each call of its session.
class OwnState : public net::Match {
 public:
  OwnState(runner::Runner& runner, net::Match& inner) : runner_(runner), inner_(inner) {}
  void Enter() {
    if (active_ == this) return;
    if (active_ != nullptr) game::SaveMatch(active_->stash_);
    game::RestoreMatch(stash_);
    game::SetHost(&runner_.Game());
    active_ = this;
  }
  void Stash() {
    game::SaveMatch(stash_);
    active_ = this;
  }
  void Begin(const net::MatchStart& start) override { Enter(), inner_.Begin(start); }
  void Save(net::MatchState& into) override { Enter(), inner_.Save(into); }
  void Restore(const net::MatchState& from, std::uint32_t tick) override { Enter(), inner_.Restore(from, tick); }
  void Tick(std::uint32_t tick, const net::TickKeys& left, const net::TickKeys& right) override {
    Enter();
    if (Spoil && tick == *Spoil) game::Bomb.X = static_cast<game::Int16>(game::Bomb.X + 1);
    inner_.Tick(tick, left, right);
  }
  void Confirm(std::uint32_t tick) override { Enter(), inner_.Confirm(tick); }

  std::optional<std::uint32_t> Spoil;  // this tick moves the bomb by a pixel, as a faulty build would
  static inline OwnState* active_ = nullptr;

 private:
  runner::Runner& runner_;
  net::Match& inner_;
  game::MatchSnapshot stash_{};
};

class SideLink : public net::Link {
 public:
  SideLink(Wire& wire, const std::int64_t& now) : wire_(wire), now_(now) {}
  void Send(const std::uint8_t* data, std::size_t size) override { wire_.Put(data, size, now_); }

 private:
  Wire& wire_;
  const std::int64_t& now_;
};

struct Side {
  Side(Wire& out, const std::int64_t& now) : runner(trace), online(runner), own(runner, online), link(out, now) {
    runner.Start();
    own.Stash();
  }
  std::ostringstream trace;
  runner::Runner runner;
  runner::OnlineMatch online;
  OwnState own;
  SideLink link;
  std::unique_ptr<net::Session> session;
  std::vector<ScriptKey> keys;
  std::size_t nextKey = 0;

  void FeedKeys() {
    if (session->CurrentPhase() != net::Phase::Playing) return;
    while (nextKey < keys.size() && keys[nextKey].Tick <= session->Ticks()) {
      const ScriptKey& k = keys[nextKey++];
      session->Key(*runner::OnlineKeyEvent(k.Code, k.Down));
    }
    if (online.TakeReady()) session->Key(net::ReadyEvent);
  }
};

// A side's script: presses and releases of random keys of either set, seeded.
inline std::vector<ScriptKey> RandomKeys(std::uint64_t seed, std::uint32_t ticks) {
  std::mt19937_64 random(seed);
  static const std::int16_t codes[] = {65, 68, 87, 37, 39, 38};
  std::vector<ScriptKey> keys;
  for (std::uint32_t t = 0; t < ticks; t += 1 + static_cast<std::uint32_t>(random() % 40)) {
    const std::int16_t code = codes[random() % 6];
    keys.push_back({t, code, true});
    if (random() % 4 != 0) keys.push_back({t + static_cast<std::uint32_t>(random() % 25), code, false});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const ScriptKey& a, const ScriptKey& b) { return a.Tick < b.Tick; });
  return keys;
}

inline std::int64_t ThreadCpuNanos() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

struct Match {
  std::int64_t now = 0;
  Wire toGuest, toHost;
  Side host, guest;
  std::int64_t maxApart = 0;      // the most ticks the two sides were apart
  std::int64_t hostCpuNanos = 0;  // the processor time of the host's side, its runner's ticks included

  Match(WireShape shape, std::uint64_t seed)
      : toGuest(shape, seed * 2 + 1), toHost(shape, seed * 2 + 2), host(toGuest, now), guest(toHost, now) {}

  void Start(net::SessionOptions options, std::vector<float> randoms, std::uint32_t ticks, double guestClock = 1.0,
             bool winnerWaits = false) {
    options.Version = "test";
    host.own.Enter();
    net::MatchStart start = host.online.HostStart(std::move(randoms), ticks);
    start.WinnerWaits = winnerWaits;
    host.session =
        std::make_unique<net::Session>(host.own, host.link, options, std::move(start), 0x1234567890abcdefull);
    options.ClockScale = guestClock;
    guest.session = std::make_unique<net::Session>(guest.own, guest.link, options, 42);
  }

  // Runs both sides until both are over or `limitMicros` of the test's clock pass.
  void Play(std::int64_t limitMicros, const std::function<void()>& each = {}) {
    for (; now < limitMicros; now += 500) {
      // A side is polled when a packet came or its session has something due, as a program that
      // sleeps until then would.
      bool guestHeard = false;
      toGuest.Due(now, [&](const std::vector<std::uint8_t>& b) {
        guest.session->Receive(b.data(), b.size(), now);
        guestHeard = true;
      });
      if (toHost.HasDue(now) || now >= host.session->NextWake()) {
        const std::int64_t hostFrom = ThreadCpuNanos();
        toHost.Due(now, [&](const std::vector<std::uint8_t>& b) { host.session->Receive(b.data(), b.size(), now); });
        host.FeedKeys();
        host.session->Poll(now);
        hostCpuNanos += ThreadCpuNanos() - hostFrom;
      }
      if (guestHeard || now >= guest.session->NextWake()) {
        guest.FeedKeys();
        guest.session->Poll(now);
      }
      if (host.session->CurrentPhase() == net::Phase::Playing && guest.session->CurrentPhase() == net::Phase::Playing) {
        const std::int64_t apart = std::abs(static_cast<std::int64_t>(host.session->Ticks()) - guest.session->Ticks());
        maxApart = std::max(maxApart, apart);
      }
      if (each) each();
      if (host.session->CurrentPhase() == net::Phase::Over && guest.session->CurrentPhase() == net::Phase::Over) break;
    }
  }
};

}  // namespace nettest
