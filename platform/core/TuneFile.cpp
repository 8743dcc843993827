// SPDX-License-Identifier: GPL-2.0-or-later
// A data file's tune, as both music players take it (apart from the MIDI reader, which the fuzzer
// builds alone).

#include "platform/MidiFile.h"

#include "platform/DataFile.h"
#include "platform/Failure.h"

namespace platform {

std::shared_ptr<Tune> TuneOf(const DataFile& file) {
  auto tune = std::make_shared<Tune>();
  if (const std::string problem = ReadTune(file.Bytes, *tune); !problem.empty())
    Fail(FailureKind::DataFile, file.Path, problem);
  return tune;
}

}  // namespace platform
