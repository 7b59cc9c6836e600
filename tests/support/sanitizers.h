// UNDER_ADDRESS_SANITIZER is defined in a build with AddressSanitizer, which
// reserves far more address space than a test's limit on it allows (and
// the model reader's child then runs without one).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif
