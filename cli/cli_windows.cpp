#include "cli/cli_windows.h"

namespace vorlisk {

// The real system layer arrives with the Windows implementation of the seam.
CliPlatform WindowsCliPlatform() { return CliPlatform{}; }

}  // namespace vorlisk
