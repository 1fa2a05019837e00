#pragma once
// The guard that lets one launcher at a time show its welcome dialog (or run
// unattended), and the probe for the one that already does.
//
// The guard is a named mutex that a launcher owns from its start until its
// welcome dialog has closed. Launchers started together (a double-click that
// lands twice) take turns on it instead of both finding no dialog to answer
// and both opening one. Once a launcher's dialog has closed and it waits for
// its setup, the mutex is free again, so a copy started then still opens its
// own dialog.
#include <windows.h>

class StartGuard {
 public:
  StartGuard() = default;
  ~StartGuard();
  StartGuard(const StartGuard&) = delete;
  StartGuard& operator=(const StartGuard&) = delete;

  // Interactive start: true once this launcher may open its dialog; false when
  // another launcher's dialog answered the probe (it is then in front). Waits
  // while another launcher starts, polling for its dialog. probeMessage is
  // the registered kDistributiveMessageName.
  bool WaitForTurn(UINT probeMessage);
  // Unattended start: true when no other launcher is starting or showing its
  // dialog; never waits.
  bool TryTake(UINT probeMessage);
  // Lets the next launcher open its dialog (this one's has closed).
  void Release();

 private:
  enum class Turn { kOurs, kHeld, kFailed };
  bool Open();
  Turn Take(DWORD waitMs);

  HANDLE mutex_ = nullptr;
  bool owned_ = false;
};

namespace launcher {

// What a launcher's dialog answers to "MIRVOMSG_DST" and what the probe of a
// second launcher looks for ("MIRV").
constexpr LRESULT kLauncherAnswer = 0x4D495256;

constexpr const char kDistributiveMessageName[] = "MIRVOMSG_DST";

}  // namespace launcher
