# Renders one manual page as plain ASCII text with CR LF line ends, its
# tables laid out (-t) and in its Windows edition (register W set: where a
# page says how the programs meet their host, it then says Windows' ways):
#   cmake -DGROFF=groff -DPAGE=docs/x.1 -DTEXT=x.txt -P render_page.cmake
execute_process(COMMAND ${GROFF} -t -man -Tascii -P-cbou -rLL=78n -rHY=0 -rW=1 ${PAGE}
                OUTPUT_VARIABLE text
                RESULT_VARIABLE status
                ERROR_VARIABLE problems)
if(NOT status EQUAL 0 OR NOT problems STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE}: ${problems}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
