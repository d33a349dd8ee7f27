#pragma once

namespace fixture::mail {
// The demo account's conversations ("accountapi.getEmail", "accountapi.getThread"), numbered from
// FirstThreadId: the first, the newest, is with member FirstThreadMember.
inline constexpr int FirstThreadId = 40;
inline constexpr int FirstThreadMember = 2;
}
