#pragma once
// Whether the tests run in a sanitizer build (MORB_SANITIZE, MORB_FUZZ).

namespace morb::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizerBuild = true;
#else
inline constexpr bool kSanitizerBuild = false;
#endif
#else
inline constexpr bool kSanitizerBuild = false;
#endif

// Why a test that measures a simulator's timing to the microsecond is skipped
// there: the instrumented simulator wakes and reads several times slower, so the
// bounds of an uninstrumented build do not hold.
inline constexpr const char* kNoTimingUnderSanitizer =
    "the simulators' byte times are measured in builds without sanitizers only";

}  // namespace morb::test
