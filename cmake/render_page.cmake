# Renders one manual page as plain ASCII text with CR LF line ends:
#   cmake -DGROFF=groff -DPAGE=docs/x.1 -DTEXT=x.txt -P render_page.cmake
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou -rLL=78n -rHY=0 ${PAGE}
                OUTPUT_VARIABLE text
                RESULT_VARIABLE status
                ERROR_VARIABLE problems)
if(NOT status EQUAL 0 OR NOT problems STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE}: ${problems}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
