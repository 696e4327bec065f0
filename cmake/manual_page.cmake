# One page of the user manual from Markdown to HTML (cmake -P): CMARK the
# converter, IN the Markdown page, OUT the HTML page. Links to other pages
# ("login.md") become links to their HTML, and pictures taken from
# docs/images/ ("../images/x.png") are found in images/ beside the pages.
execute_process(COMMAND ${CMARK} --to html ${IN} OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark could not convert ${IN}")
endif()
string(REGEX REPLACE "href=\"([A-Za-z0-9_]+)\\.md" "href=\"\\1.html" body "${body}")
string(REPLACE "src=\"../images/" "src=\"images/" body "${body}")
file(STRINGS ${IN} heading LIMIT_COUNT 1 REGEX "^# ")
string(REGEX REPLACE "^# " "" heading "${heading}")
file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>${heading} - Vaultara Help</title>
</head>
<body>
${body}</body>
</html>
")
