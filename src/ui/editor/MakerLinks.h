#pragma once

// The maker's addresses the editor shows or opens: build settings, kept in one place.
namespace lm::maker
{
inline constexpr const char* host = "brinwald.example";   // links from the update answer must stay on it
inline constexpr const char* downloadPage = "https://brinwald.example/larkmoor/downloads";
inline constexpr const char* supportAddress = "support@brinwald.example";
inline constexpr const char* webDomain = "BRINWALD.EXAMPLE";
inline constexpr const char* updateServer = "https://updates.brinwald.example/larkmoor";
inline constexpr const char* version = "1.0.0";
}
