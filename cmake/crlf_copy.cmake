# Copies a text file with CR LF line ends, whatever ends its lines now, so
# that every Windows editor shows it as it is:
#   cmake -DFROM=README.md -DTO=out/README.md -P crlf_copy.cmake
file(READ ${FROM} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TO} "${text}")
