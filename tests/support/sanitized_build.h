#pragma once

namespace greldock::testing {

// Whether this build runs under AddressSanitizer or UndefinedBehaviorSanitizer,
// whose runtimes need what a few tests take away from a process (a free
// descriptor for their own pipe, a dumpable process for LeakSanitizer).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
inline constexpr bool sanitizedBuild = true;
#else
inline constexpr bool sanitizedBuild = false;
#endif
#else
inline constexpr bool sanitizedBuild = false;
#endif

}  // namespace greldock::testing
