/*
 * Result codes, and the sign tests that tell success from failure.
 */
#pragma once

#include <cstdint>

// A COM call's result: negative means failure.
using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
// Also a success: a test against S_OK alone would take it for a failure.
constexpr HRESULT S_FALSE = 1;
// The cast turns the unsigned literal negative, here into -2147467263, which is what FAILED looks
// for.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);

constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }
