// What vorlisk-cli can do only on Windows: read the real machine and apply a run.
#pragma once

#include "cli/cli.h"

namespace vorlisk {

CliPlatform WindowsCliPlatform();

}  // namespace vorlisk
