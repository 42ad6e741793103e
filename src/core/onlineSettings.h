#pragma once
#include <QString>

// Addresses of the outside web services and the network assumption, read
// from dqPlayer.ini beside the executable, else in the user's config folder:
//
//   [online]
//   lrcSearch=http://host      lyrics search endpoint
//   lrcSite1=http://host       first lyric site
//   lrcSite2=http://host       second lyric site
//   songSearch=http://host     song search endpoint
//   update=http://host         update server
//   news=http://host           news server
//   [network]
//   assume=auto                online | offline | auto
//
// There are no built-in addresses: a feature whose address is missing or not
// a plain http(s) scheme and host reports that it is not configured. The file
// is read afresh on every call, so an edit takes effect at the next request.

enum class Online_Address { Lrc_Search, Lrc_Site1, Lrc_Site2, Song_Search, Update, News };

// The settings file in use (the one beside the executable when it exists).
QString online_Ini_File();

// Scheme and host (and port) without a trailing "/"; empty when not configured.
QString get_Online_Address(Online_Address which);

enum class Network_Assume { Auto, Online, Offline };
Network_Assume get_Network_Assume();
