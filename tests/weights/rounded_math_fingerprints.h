// Fingerprints (rounded_math_cases.h) of MPFR's correctly rounded values on
// the argument blocks and the grid tables, recorded from the native test
// against MPFR, which checks them.
#ifndef LISSELMARK_TESTS_WEIGHTS_ROUNDED_MATH_FINGERPRINTS_H
#define LISSELMARK_TESTS_WEIGHTS_ROUNDED_MATH_FINGERPRINTS_H

#include <cstdint>

namespace lisselmark::test {

// [exp, sin, cos][block]
inline constexpr std::uint64_t kBlockFingerprints[3][10] = {
    {0xb5f47e935ec13f83u, 0x747f34dad3fea249u, 0x3e971a5f4fb607d9u, 0x819fe870bec2365bu, 0x4e1aca48be08aab5u,
     0x1913a0175b2bb31u, 0x2642faa1c4774306u, 0x6da3f18a4a8f28d2u, 0xfb7a7854251f0f1bu, 0xede60acc05243779u},
    {0xb05f008db02cff77u, 0x85989293e6f6b6c2u, 0x41c776e91025f60u, 0x9dbdc62e9a97ecaau, 0x5a2beccd5b65a901u,
     0xa085c5bd5f2f6efdu, 0xc346654757c27eau, 0x69d98d971de4c045u, 0xad2fb8c5118f0957u, 0xcbe88853c110991cu},
    {0xd44eceb8000045a1u, 0xd8016e494c1224e7u, 0x546a06ae440ea379u, 0xda09d62403204afu, 0x805559be39bdf6a9u,
     0xf0a96b915d6bba98u, 0x81bd7107b3086d93u, 0xb7cbe9b0895f01a3u, 0x78a3b32059cbe4bu, 0x71ccc74672722f5au},
};

// [kernel 0, 2, 7][8, 10, 12, 16 bits]: d2 off then on, every idev.
inline constexpr std::uint64_t kDiffTableFingerprints[3][4] = {
    {0x316ef8dbed5eed49u, 0x9592666aee2938e6u, 0x8fdc68293dacf73u, 0xe5925526b3920f76u},
    {0xe3ff9f0efbfe1851u, 0x4d58f8c46a2ba673u, 0x6913869e2a021264u, 0x642264c8c7f66243u},
    {0x22d8342db72bf8fu, 0x6bcd3c9c960402cfu, 0xc7d1129005347c0du, 0xb97487a7b25d902au},
};

// [kernel 0, 2, 7]: every sdev.
inline constexpr std::uint64_t kSpatialTableFingerprints[3] = {0x7808b002578de6fdu, 0xde4d28c063503be5u,
                                                               0x605fadfa6feafdcdu};

}  // namespace lisselmark::test

#endif
