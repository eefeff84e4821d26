#pragma once
// The online lobby: the lobby object (netLobby) in its online mode, over the
// online service's layer (platOnline, an XMPP chat server). Players log in
// with an account of the server, see its chat rooms, enter or make one, chat
// there and see the games the room's players host; a hosted game is
// published in the room as its 112-byte record, and joining it goes to the
// host's session as the local-network lobby's join does.
//
// The service's answers arrive in its pump, which the lobby step runs on the
// main thread; every callback here runs there.
//
// The server and its web pages are settings of the options file's section
// "Online" (see netWON_ReadSettings).

#include <cstddef>
#include <cstdint>

struct CuiDialog;

constexpr uint32_t NETWON_MAXVERSIONS = 32;
constexpr uint32_t NETWON_VERSIONLEN = 32;
constexpr uint32_t NETWON_MAXVERSIONTEXT = 512;

// The program's version, compared with the server's list of valid ones.
extern const char* netWON_pVersion;
extern char netWON_aValidVersions[NETWON_MAXVERSIONS][NETWON_VERSIONLEN];
extern uint32_t netWON_numValidVersions;

// The web pages the online screens open (empty: none).
enum NetWonPage {
    NETWON_PAGE_CHANGEPASSWORD,
    NETWON_PAGE_NEWACCOUNT,
    NETWON_PAGE_LINK1,
    NETWON_PAGE_LINK2,
    NETWON_PAGE_LINK3,
    NETWON_PAGE_LINK4,
    NETWON_PAGE_LINK5,
    NETWON_PAGE_UPDATES,
    NETWON_NUMPAGES
};
const char* netWON_GetPage(int page);

// Reads the server, its conference service, the web address and the pages
// from the options file.
void netWON_ReadSettings();
// The valid versions from the text of the service's versions file: pieces
// between tabs (and line ends), 31 characters kept, at most 32.
void netWON_SetValidVersions(const char* pText, size_t size);
// The room password box's answer.
void netWON_OnRoomPassword(CuiDialog* pDialog);
// The chat line as a clean room shows it: every word of the filter's list
// (Misc\profanity.txt, one a line, any case) masked with '*'.
void netWON_FilterLine(char* pText);
void netWON_LoadFilter();
// Back to the state of program start.
void netWON_Shutdown();
