# A compiler stand-in: one line on standard output, its errors on standard error.
echo compiling
echo "build.sh: warning: no line here" >&2
echo "missing.c:1: error: no such file" >&2
echo "file:3: error: expected ';'" >&2
exit 1
