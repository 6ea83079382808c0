# Prints the end of each failed entry's output from ctest's log
# (Testing/Temporary/LastTest.log), the last `keep` lines of each:
#   awk -v keep=80 -f tools/failed-test-tails.awk <build>/Testing/Temporary/LastTest.log
# A long test executable's output starts with hundreds of passing tests; what
# failed, and a sanitizer's report, come at its end.
/^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); next }
/^Output:$/ { inOutput = 1; n = 0; getline; next }
inOutput && /^<end of output>$/ { inOutput = 0; next }
inOutput { kept[n % keep] = $0; n++; next }
/^Test time = / { timed = 1; next }
timed && /^Test / {
    timed = 0
    # "Test Passed.", or "Test Pass Reason:" for an entry that passes on an
    # expected output.
    if ($0 ~ /^Test Pass/)
        next
    print "---- " name " (" $0 "): the last " (n < keep ? n : keep) " of its " n " lines"
    for (i = (n > keep ? n - keep : 0); i < n; i++)
        print kept[i % keep]
}
