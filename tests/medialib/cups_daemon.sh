# A CUPS daemon of the test's own, sourced by the printing tests: it listens
# only on a local socket in the work folder, has one printer "KelpoPDF"
# (the cups-pdf virtual printer) and is its default; programs reach it
# through CUPS_SERVER. cups-pdf writes each job as a PDF named after the
# job's title into the job owner's PDF folder ("Out" of
# /etc/cups/cups-pdf.conf, ${HOME}/PDF of the owner by default).
#   start_cups_daemon WORK    starts it (exports CUPS_SERVER); status 1 when it does not come up
#   stop_cups_daemon          stops it by its process ID
#   cups_pdf_folder           where the PDFs of jobs by this user appear
#   watch_pdfs TITLE          jobs titled TITLE...: notes where their PDFs appear
#                             (pdf_folder) and whether that folder was there
#   wait_for_pdf              prints the first such PDF once cups-pdf has written
#                             it (some seconds after the job ends); status 1 after 60 s
#   remove_pdfs               removes them, and the folder when the test made it
cups_pid=

start_cups_daemon() {
    cups_work=$1
    # Filters run as the "lp" user: they must reach the spool folder.
    chmod 755 "$cups_work"
    mkdir -p "$cups_work/conf" "$cups_work/spool/tmp" "$cups_work/cache" "$cups_work/state" \
        "$cups_work/log"
    cat > "$cups_work/conf/cupsd.conf" <<CONF
Listen $cups_work/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat > "$cups_work/conf/cups-files.conf" <<CONF
ServerRoot $cups_work/conf
RequestRoot $cups_work/spool
TempDir $cups_work/spool/tmp
CacheDir $cups_work/cache
StateDir $cups_work/state
ErrorLog $cups_work/log/error_log
AccessLog $cups_work/log/access_log
PageLog $cups_work/log/page_log
Printcap $cups_work/printcap
ServerBin /usr/lib/cups
DataDir /usr/share/cups
CONF
    cupsd -f -c "$cups_work/conf/cupsd.conf" -s "$cups_work/conf/cups-files.conf" \
        > "$cups_work/log/cupsd.out" 2>&1 &
    cups_pid=$!
    export CUPS_SERVER="$cups_work/cups.sock"
    tries=0
    until lpstat -r 2>/dev/null | grep -q "is running"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 50 ] || ! kill -0 "$cups_pid" 2>/dev/null; then
            echo "cupsd did not start:"
            cat "$cups_work/log/cupsd.out" "$cups_work/log/error_log" 2>/dev/null
            return 1
        fi
        sleep 0.2
    done
    # (lpadmin warns that printer drivers are deprecated.)
    lpadmin -p KelpoPDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null &&
        lpadmin -d KelpoPDF || {
        echo "the printer could not be added"
        cat "$cups_work/log/error_log" 2>/dev/null
        return 1
    }
}

stop_cups_daemon() {
    if [ -n "$cups_pid" ]; then
        kill "$cups_pid" 2>/dev/null
        wait "$cups_pid" 2>/dev/null
        cups_pid=
    fi
}

cups_pdf_folder() {
    out=$(sed -n 's/^Out[[:space:]]*//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -n 1)
    [ -n "$out" ] || out='${HOME}/PDF'
    owner_home=$(getent passwd "$(id -un)" | cut -d: -f6)
    echo "$out" | sed "s|\${HOME}|$owner_home|"
}

watch_pdfs() {
    pdf_title=$1
    pdf_folder=$(cups_pdf_folder)
    [ -d "$pdf_folder" ] && had_pdf_folder=1 || had_pdf_folder=0
}

wait_for_pdf() {
    tries=0
    while [ "$tries" -lt 120 ]; do
        found=$(ls "$pdf_folder/$pdf_title"*.pdf 2>/dev/null | head -n 1)
        [ -n "$found" ] && echo "$found" && return 0
        sleep 0.5
        tries=$((tries + 1))
    done
    return 1
}

remove_pdfs() {
    rm -f "$pdf_folder/$pdf_title"*.pdf
    [ "$had_pdf_folder" = 1 ] || rmdir "$pdf_folder" 2>/dev/null
}
