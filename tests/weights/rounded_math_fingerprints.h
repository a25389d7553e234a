// Fingerprints (rounded_math_cases.h) of MPFR's correctly rounded values on
// the argument blocks and the grid tables, recorded from the native test
// against MPFR, which checks them.
#ifndef LISSELMARK_TESTS_WEIGHTS_ROUNDED_MATH_FINGERPRINTS_H
#define LISSELMARK_TESTS_WEIGHTS_ROUNDED_MATH_FINGERPRINTS_H

#include <cstdint>

namespace lisselmark::test {

// [exp, sin, cos][block]
inline constexpr std::uint64_t kBlockFingerprints[3][10] = {
    {0xc6bbf6b3aae5eaf7u, 0x6e6552d50e410054u, 0x55b70355071913f5u, 0x89b812952d961b13u, 0x2582e1ab8ca416c1u,
     0x8cb7b04fee9ba1e0u, 0x8645cda19323f2f3u, 0x9ee5058d4aeeee8eu, 0x942115d347996353u, 0xb2f28897ae15ae78u},
    {0x8131cdfef16fb93du, 0xb81580d2ef0edb14u, 0x7d3dbac59fe200dcu, 0xa703f0e29a1b7c6eu, 0xbed1172611cc6cbeu,
     0x7428225387f15d7fu, 0x81cdfe1b54f7dc9eu, 0x7d95f94a483ea1b3u, 0x82a0b0f2ee277e6eu, 0xf54e7588858982e5u},
    {0xd6c980d73798ea58u, 0x5b14d5923f8dd6beu, 0xfe1687d44a1f302bu, 0xa573fb5941eaec00u, 0x327dfcd03577cdeeu,
     0x1a56aa90cae56c76u, 0xf6c9a8f170b0618u, 0x465639d883a88065u, 0x57b9d22373014256u, 0xf3a52810336828du},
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
