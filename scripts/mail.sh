# The demo's mail server (scripts/mail-server), sourced by scripts/db: started with the database
# server and stopped with it. It listens on 127.0.0.1:$ORVAN_MAIL_PORT (default ORVAN_DB_PORT +
# 1000, so private servers side by side do not collide) with implicit TLS under a certificate of
# its own CA ($ORVAN_DB_DIR/mail/ca.pem), and keeps every message it accepts as a file in the
# mail/ folder of the working folder. Its log and pid file are in $ORVAN_DB_DIR/mail.

mail_port="$ORVAN_MAIL_PORT"
mail_state="$dir/mail"
mail_pid="$mail_state/server.pid"

# The [mail] section of a settings file that scripts/db wrote points at this server; a settings
# file of a real installation (ORVAN_CONFIG pointing elsewhere) is never touched.
mail_settings() {
  head -1 "$ini" | grep -q '^; Settings of the demo installation, written by scripts/db' || return 0
  local sender password
  sender=$(ini_value mail sender)
  password=$(ini_value mail password)
  [ -n "$password" ] || password=$(random_text 16 'a-z')
  # Values go to awk through the environment: a password never shows on a command line, and
  # the new file is the owner's alone from the start.
  umask 077
  MAIL_HOST=127.0.0.1 MAIL_PORT="$mail_port" MAIL_SENDER="${sender:-avisos@orvan.test}" \
    MAIL_PASSWORD="$password" MAIL_CA="$mail_state/ca.pem" awk '
    function flush(   k) {
      for (k in want) if (!(k in seen)) print k "=" want[k]
      done = 1
    }
    BEGIN {
      want["host"] = ENVIRON["MAIL_HOST"]; want["port"] = ENVIRON["MAIL_PORT"]
      want["sender"] = ENVIRON["MAIL_SENDER"]; want["password"] = ENVIRON["MAIL_PASSWORD"]
      want["ca_file"] = ENVIRON["MAIL_CA"]
    }
    # Blank lines at the end of the section stay after the keys added to it.
    function blanks() { for (; held > 0; held--) print "" }
    /^\[/ { if (inmail) flush(); blanks(); inmail = ($0 ~ /^\[mail\]/) }
    inmail && /^[[:space:]]*$/ { held++; next }
    inmail {
      blanks()
      k = $0; sub(/=.*/, "", k)
      if (k in want) { print k "=" want[k]; seen[k] = 1; next }
    }
    { print }
    END {
      if (!done && !inmail) print "\n[mail]"
      if (!done) flush()
      blanks()
    }' "$ini" >"$ini.new"
  if cmp -s "$ini" "$ini.new"; then rm -f "$ini.new"; else mv "$ini.new" "$ini"; fi
}

mail_running() {
  local pid
  pid=$(cat "$mail_pid" 2>/dev/null) || return 1
  [ -n "$pid" ] && grep -qs 'scripts/mail-server' "/proc/$pid/cmdline"
}

mail_start() {
  mail_settings
  mail_running && return 0
  mkdir -p "$mail_state"
  chmod 700 "$mail_state"
  rm -f "$mail_pid"
  local workdir
  workdir=$(ini_value paths workdir)
  # Its own session: the server outlives the shell that started it, like the database server.
  setsid /usr/bin/python3 "$root/scripts/mail-server" --config "$ini" --certs "$mail_state" \
    --mail "${workdir:-$dir/work}/mail" --port "$mail_port" --pid-file "$mail_pid" \
    </dev/null >>"$mail_state/server.log" 2>&1 &
  local child=$!
  for _ in $(seq 1 100); do
    mail_running && return 0
    kill -0 "$child" 2>/dev/null || break
    sleep 0.1
  done
  # The demo runs without mail too: the notices then say that they could not be sent.
  echo "db: the mail server did not start; see $mail_state/server.log" >&2
  tail -5 "$mail_state/server.log" >&2 || true
  return 0
}

mail_stop() {
  mail_running || return 0
  local pid
  pid=$(cat "$mail_pid")
  kill "$pid"
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "db: the mail server (pid $pid) did not stop" >&2
  return 1
}
