// How the results of libcurl become the transfer statuses and the numbered
// causes (the WinINet error numbers the error texts are keyed by). This is
// the one table of that mapping; the transfers ask it and add only what they
// know themselves (a transfer they aborted, a local file).
#pragma once

#include <curl/curl.h>

#include <cstdint>

// The numbered causes the transfers report.
inline constexpr uint32_t kInternetErrorTimeout = 12002;
inline constexpr uint32_t kInternetErrorExtended = 12003;     // the server refused the command
inline constexpr uint32_t kInternetErrorNameNotResolved = 12007;
inline constexpr uint32_t kInternetErrorLoginFailure = 12014;
inline constexpr uint32_t kInternetErrorCancelled = 12017;
inline constexpr uint32_t kInternetErrorCannotConnect = 12029;
inline constexpr uint32_t kInternetErrorConnectionAborted = 12030;
inline constexpr uint32_t kInternetErrorCertCommonName = 12038;
inline constexpr uint32_t kInternetErrorInvalidCa = 12045;
inline constexpr uint32_t kInternetErrorInvalidResponse = 12152;
inline constexpr uint32_t kInternetErrorSecureChannel = 12157;

struct CurlOutcome {
    int32_t download_status; // the status of a download that ended so
    int32_t upload_status;   // the status of an upload that ended so
    uint32_t cause;          // the numbered cause; 0 when there is none
};

// The outcome of a transfer that libcurl ended with `code`. `verifyResult` is
// the certificate check's result (CURLINFO_SSL_VERIFYRESULT): a failed peer
// verification whose result names no chain fault was a host-name mismatch. CURLE_OK gives
// status 1 both ways. A code the table does not name fails without a cause.
CurlOutcome MapCurlResult(CURLcode code, long verifyResult);
