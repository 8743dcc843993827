// SPDX-License-Identifier: GPL-2.0-or-later
#include "runner/OnlinePlay.h"

#include <chrono>
#include <fstream>
#include <optional>

#include "net/Session.h"
#include "platform/EndSignals.h"
#include "platform/Failure.h"
#include "platform/Udp.h"
#include "runner/OnlineMatch.h"
#include "runner/Runner.h"
#include "runner/Script.h"
#include "runner/Streams.h"

namespace runner {

namespace {

// Plays one online match from a script, as host or guest, and returns the program's exit status.
// The script is first turned into random values, a length and key events stamped with their ticks.
// A loop then receives packets, hands due keys to the session, polls it and sleeps until its next
// wake, until the session is over or a signal asks to leave. The network figures and the replay
// follow, and a failure on the way is kept and reported last, once the trace is flushed.
constexpr std::int64_t MaxOnlineTicks = 100'000'000;

// Ctrl+C or a polite kill: this side leaves the match, as Escape does in the window, so that the
// other side hears it at once rather than after its silence runs out.
void CatchLeaving() {
  platform::CatchEndSignals();
  platform::CatchLeaveSignals();
}

// A steady clock, so that setting the system's time neither shortens nor stretches the waits.
std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The callers count on this not returning: the key event, for one, is dereferenced right after its
// check.
void Refuse(std::int64_t line, const std::string& reason) {
  platform::Fail(platform::FailureKind::Script, LineSubject(line), reason);
}

std::string NetLine(const net::Session& session) {
  const net::NetStats& s = session.Stats();
  return "net ticks=" + std::to_string(session.Confirmed()) + " rollbacks=" + std::to_string(s.Rollbacks) +
         " max-depth=" + std::to_string(s.MaxDepth) + " stalls=" + std::to_string(s.Stalls) +
         " packets-sent=" + std::to_string(s.PacketsSent) + " bytes-sent=" + std::to_string(s.BytesSent) +
         " packets-received=" + std::to_string(s.PacketsReceived) +
         " bytes-received=" + std::to_string(s.BytesReceived) + " malformed=" + std::to_string(s.Malformed) +
         " rtt-p50=" + std::to_string(s.RoundTripPercentile(0.5)) +
         " rtt-p99=" + std::to_string(s.RoundTripPercentile(0.99)) + "\n";
}

void WriteReplay(const std::string& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Flushed before the test, as a full disk may show only when the buffered text is really
  // written.
  out.flush();
  if (!out) platform::Fail(platform::FailureKind::Output, file, "the replay cannot be written");
}

}  // namespace

// Each key gets the number of ticks asked for so far: a key down, 'tick 5' and the key up give
// events at ticks 0 and 5. The keys thus come out in tick order, which the loop in PlayOnline
// relies on.
OnlineScript ReadOnlineScript(std::istream& script, bool host) {
  const CommandSet allowed = host ? CommandSet{CommandKind::Random, CommandKind::Click, CommandKind::KeyDown,
                                               CommandKind::KeyUp, CommandKind::Tick}
                                  : CommandSet{CommandKind::KeyDown, CommandKind::KeyUp, CommandKind::Tick};
  OnlineScript out;
  LineReader lines(*script.rdbuf());
  std::string line;
  std::int64_t ticks = 0;
  std::size_t atThisTick = 0;
  // A guest's script may not click at all, so it counts as started from its first line.
  bool started = !host;
  std::array<bool, 3> held{};
  while (lines.Next(line)) {
    const std::optional<Command> command = ParseLine(line, lines.LineNumber(), allowed);
    if (!command) continue;
    const std::int64_t n = command->Line;
    switch (command->Kind) {
      case CommandKind::Random:
        if (out.Randoms.size() + command->Values.size() > net::MaxRandoms) {
          Refuse(n, "more than " + std::to_string(net::MaxRandoms) + " random values for one online match");
        }
        out.Randoms.insert(out.Randoms.end(), command->Values.begin(), command->Values.end());
        break;
      case CommandKind::Click:
        if (started || command->Number != 1) Refuse(n, "the host's script starts the match with 'click 1', once");
        started = true;
        break;
      case CommandKind::KeyDown:
      case CommandKind::KeyUp: {
        if (!started) Refuse(n, "the host's script starts the match with 'click 1' before any key");
        const bool down = command->Kind == CommandKind::KeyDown;
        const std::optional<std::uint8_t> event = OnlineKeyEvent(command->Number, down);
        if (!event) Refuse(n, "only a player's keys are played online (65 68 87, or 37 39 38)");
        if (++atThisTick > net::MaxEventsPerTick) {
          Refuse(n, "more than " + std::to_string(net::MaxEventsPerTick) + " key events before one tick");
        }
        // The last event of each of the three actions wins; the end of a guest's script looks here
        // for keys still down.
        held[static_cast<std::size_t>(net::KeyEventAction(*event))] = down;
        out.Keys.push_back({static_cast<std::uint32_t>(ticks), *event});
        break;
      }
      case CommandKind::Tick:
        if (!started) Refuse(n, "the host's script starts the match with 'click 1' before any tick");
        ticks += command->Number;
        // This cap also keeps the tick numbers within 32 bits for the casts below and at the keys.
        if (ticks > MaxOnlineTicks) Refuse(n, "more than " + std::to_string(MaxOnlineTicks) + " ticks in all");
        // A 'tick 0' moves no time on, so keys on both sides of it still count against the same
        // tick's limit.
        if (command->Number > 0) atThisTick = 0;
        break;
      default: break;
    }
  }
  if (host && !started) Refuse(lines.LineNumber(), "the host's script starts the match with 'click 1'");
  if (host && ticks == 0) Refuse(lines.LineNumber(), "the host's script plays no tick: the match would have no end");
  // A guest whose script ends before the match does holds no key from then on.
  if (!host) {
    for (int action = 0; action < 3; ++action) {
      if (held[static_cast<std::size_t>(action)]) {
        out.Keys.push_back({static_cast<std::uint32_t>(ticks), net::KeyEventCode(action, 1)});
      }
    }
  }
  out.Ticks = static_cast<std::uint32_t>(ticks);
  return out;
}

// One online match from start to end, longer than 80 lines for that: the socket, the session and the
// runner live in this frame, and the loop's steps (leaving, receiving, the keys, the host's wait)
// read and change the same few locals; split up, they would need a state object of their own.
// NOLINTNEXTLINE(readability-function-size): see above
int PlayOnline(const OnlineArguments& arguments, std::istream& scriptStream, std::ostream& trace) {
  // Runner and failure live outside the try, so that the output can still be flushed and the
  // failure reported after an exception.
  Runner runner(trace);
  std::optional<platform::Failure> failure;
  int status = 0;
  try {
    // Read in full first: a refused script ends the run before the runner starts or a socket
    // opens.
    const OnlineScript script = ReadOnlineScript(scriptStream, arguments.Host);
    runner.Start();
    OnlineMatch online(runner);
    std::unique_ptr<platform::UdpSocket> socket =
        arguments.Host ? platform::ListenUdp(arguments.Port) : platform::ConnectUdp(arguments.Address, arguments.Port);
    net::SocketLink link(*socket);
    net::SessionOptions options;
    options.Version = TAMBLIX_VERSION;
    // Declared after the match, the socket and the link it works with, so that it is destroyed
    // before them.
    std::unique_ptr<net::Session> session;
    if (arguments.Host) {
      session = std::make_unique<net::Session>(online, link, options, online.HostStart(script.Randoms, script.Ticks),
                                               platform::SystemRandom64());
      platform::Warn("", "waiting for the other player on UDP port " + std::to_string(socket->LocalPort()));
    } else {
      session = std::make_unique<net::Session>(online, link, options, platform::SystemRandom64());
    }
    CatchLeaving();
    const std::int64_t started = NowMicros();
    // One byte over the limit, so that a packet that is too long does not look like one of exactly
    // the greatest size.
    std::array<std::uint8_t, net::MaxPacketBytes + 1> buffer{};
    std::size_t nextKey = 0;
    std::string refusal;
    while (session->CurrentPhase() != net::Phase::Over) {
      std::int64_t now = NowMicros();
      if (platform::LeaveSignalled() || platform::EndSignalled()) {
        session->Leave(now);
        break;
      }
      // Takes in every packet already waiting before the keys and the poll, so that the session
      // acts on the newest news.
      while (const std::optional<std::size_t> size = socket->Receive(buffer.data(), buffer.size())) {
        const net::Phase before = session->CurrentPhase();
        session->Receive(buffer.data(), *size, now);
        // The host's one guest is the one whose greeting it took.
        if (arguments.Host && before == net::Phase::Waiting && session->CurrentPhase() != net::Phase::Waiting) {
          socket->KeepLastSender();
        }
      }
      // The loop comes by here many times a second; remembering the last message warns once for
      // each new one, and not at all while it is empty.
      if (arguments.Host && session->CurrentPhase() == net::Phase::Waiting && session->Message() != refusal) {
        refusal = session->Message();
        platform::Warn(socket->Peer(), refusal);
      }
      if (session->CurrentPhase() == net::Phase::Playing) {
        // The test is 'at or before' the session's tick, not equal to it, so a key is not missed
        // when the session has moved several ticks since the last turn.
        while (nextKey < script.Keys.size() && script.Keys[nextKey].Tick <= session->Ticks()) {
          session->Key(script.Keys[nextKey++].Event);
        }
        // TakeReady clears its flag, so one winner gets one OK; outside the playing phase the flag
        // is left standing.
        if (online.TakeReady()) session->Key(net::ReadyEvent);
      }
      session->Poll(now);
      // Only the host gives up here, and only while nobody has joined; once the phase moves on,
      // this limit no longer counts.
      if (session->CurrentPhase() == net::Phase::Waiting && arguments.Host && now - started > arguments.WaitMicros) {
        platform::Fail(platform::FailureKind::Network, "UDP port " + std::to_string(arguments.Port),
                       "no other player came in " + std::to_string(arguments.WaitMicros / 1'000'000) + " seconds");
      }
      // The clock is read again because receiving and polling took time. The sleep is capped at
      // 100 ms, so with a wake 250 ms away the loop still turns and looks at the signals after
      // 100.
      now = NowMicros();
      socket->Wait(std::min<std::int64_t>(session->NextWake() - now, 100'000));
    }
    // A match broken off after some confirmed ticks still leaves a replay of them; one that never
    // got going does not create or overwrite the file.
    const bool played = session->Confirmed() > 0 || session->Result() == net::Outcome::Finished;
    runner.Write(NetLine(*session));
    if (!arguments.RecordFile.empty() && played) {
      WriteReplay(arguments.RecordFile,
                  online.Replay("# Tamblix " + std::string(TAMBLIX_VERSION) + " replay, an online match as the " +
                                (arguments.Host ? "host" : "guest") + " played it"));
    }
    // Set only after the figures and the replay are written, so an unfinished match still leaves
    // both.
    if (session->Result() != net::Outcome::Finished) {
      failure = platform::Failure(platform::FailureKind::Network, "the online match", session->Message());
    }
  } catch (...) {
    failure = platform::FailureFrom(std::current_exception(), "the online match");
  }
  // An exception may have left the output held in the middle of a tick, so it is released before
  // the flush. An error here counts only when there is no earlier failure, which keeps the first
  // cause as the one reported.
  try {
    runner.HoldOutput(false);
    runner.Write("");
    trace.flush();
  } catch (...) {
    if (!failure) failure = platform::FailureFrom(std::current_exception(), "the online match");
  }
  if (failure) {
    platform::ReportFailure(*failure);
    status = ExitStatusFor(failure->Kind());
  }
  return status;
}

}  // namespace runner
