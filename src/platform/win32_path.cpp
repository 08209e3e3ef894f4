#include "platform/dos_name.h"
#include "platform/drive_table.h"
#include "platform/host_path.h"
#include "platform/win32_text.h"

namespace greldock {

const char hostSeparator = '\\';

bool isHostSeparator(char c) {
    return c == '\\' || c == '/';
}

// "C:\" and "\\server\share\" hold their names below themselves.
std::size_t hostRootLength(std::string_view hostPath) {
    if (hostPath.size() >= 3 && hostPath[1] == ':' && isHostSeparator(hostPath[2]))
        return 3;
    if (hostPath.size() >= 2 && isHostSeparator(hostPath[0]) && isHostSeparator(hostPath[1])) {
        std::size_t server = hostPath.find_first_of("\\/", 2);
        if (server == std::string_view::npos)
            return hostPath.size();
        std::size_t share = hostPath.find_first_of("\\/", server + 1);
        return share == std::string_view::npos ? hostPath.size() : share + 1;
    }
    return 0;
}

// Windows compares names ignoring case, and takes '/' for '\'.
bool sameHostPath(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        bool bothSeparators = isHostSeparator(a[i]) && isHostSeparator(b[i]);
        if (!bothSeparators && toDosUpper(a[i]) != toDosUpper(b[i]))
            return false;
    }
    return true;
}

std::string_view absoluteHostPathRule() {
    return "it must begin with a drive letter and a backslash, such as D:\\BBS";
}

std::string hostPathKey(std::string_view hostPath) {
    std::string key = toDosUpper(hostPath);
    for (char& c : key) {
        if (c == '/')
            c = '\\';
    }
    return key;
}

// Windows names are Unicode: a DOS name's bytes stand for the characters of
// code page 437, as DOS showed them.
std::string hostNameOfDosName(std::string_view dosName) {
    return utf8FromWide(wideFromPc(dosName));
}

std::optional<std::string> dosNameOfHostName(std::string_view hostName) {
    return pcFromWide(wideFromUtf8(hostName));
}

// A letter is a drive when its root exists, as DOS knew the drives it had.
std::vector<std::pair<char, std::string>> hostDefaultDrives(HostFiles& files) {
    std::vector<std::pair<char, std::string>> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string root = std::string(1, letter) + ":\\";
        HostEntry entry;
        if (files.inspect(root, entry).ok() && entry.isDirectory)
            drives.emplace_back(letter, root);
    }
    return drives;
}

}  // namespace greldock
