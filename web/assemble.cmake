cmake_minimum_required(VERSION 3.21)
# Puts the page together: the template with its style, its script and the
# core (JavaScript with the WebAssembly inside) written into it.
file(READ ${TEMPLATE} html)
file(READ ${STYLE} style)
# SCRIPTS: the script's files, "|" between them, joined in their order.
string(REPLACE "|" ";" scripts "${SCRIPTS}")
set(script "")
foreach(part IN LISTS scripts)
  file(READ ${part} text)
  string(APPEND script "${text}\n")
endforeach()
file(READ ${CORE} core)
# A "</script" inside a script would end it early.
string(REPLACE "</script" "<\\/script" core "${core}")
string(REPLACE "</script" "<\\/script" script "${script}")
string(REPLACE "@STYLE@" "${style}" html "${html}")
string(REPLACE "@VERSION@" "${VERSION}" html "${html}")
string(REPLACE "@SCRIPT@" "${script}" html "${html}")
string(REPLACE "@CORE@" "${core}" html "${html}")
file(WRITE ${OUTPUT} "${html}")
