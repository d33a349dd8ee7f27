#pragma once

// What a sign-out leaves behind of the member, cleared in one place, so that the next member to
// sign in on this desktop sees and sends nothing of theirs.
namespace SignOut {

// Forgets the member: the session's member object, modes and badge counts, the Facebook token
// and session, the chat connection with the events it still queued, the site web profile's
// cookies and storage, the pictures and answers kept in memory or on disk, and the forms left
// out of sight while they were being sent. The keyring's secrets went when the sign-out request
// left (Auth::logout).
void forgetMember();

}
