#pragma once

#include <string>

// Build information, UTF-8 texts filled in by the build (cmake/versions.cmake).
namespace Versions {

extern const std::string projectVersion;      // the product version
extern const std::string gitVersionDescribe;  // source-control description of the commit
extern const std::string gitVersionBranch;    // source-control branch
extern const std::string gitVersionHash;      // abbreviated commit hash
extern const std::string agentBuildTimestamp; // build time, "yyyy-MM-ddTHH:mm:ssZ" in UTC

} // namespace Versions
