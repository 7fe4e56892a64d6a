# Private MariaDB for a test run or a demo: its own data folder, unix socket only, no TCP.
# Source this file, then: mariadb_start DIR  (exports OVRETA_TEST_MYSQL_SOCKET) / mariadb_stop DIR

mariadb_bin() {
  for b in mariadbd mysqld; do
    for d in /usr/sbin /usr/bin /usr/libexec; do
      [ -x "$d/$b" ] && { echo "$d/$b"; return; }
    done
  done
  echo "mariadb: no server binary found (install mariadb-server)" >&2
  return 1
}

mariadb_start() {
  local dir=$1
  local bin; bin=$(mariadb_bin) || return 1
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  if [ ! -d "$dir/data/mysql" ]; then
    mkdir -p "$dir/data"
    mariadb-install-db --no-defaults --datadir="$dir/data" --auth-root-authentication-method=normal \
      --skip-test-db --user="$(id -un)" >"$dir/install.log" 2>&1 \
      || { cat "$dir/install.log" >&2; return 1; }
  fi
  # A socket path must stay short (108 bytes): keep it in a short temp folder.
  local sockdir; sockdir=$(mktemp -d /tmp/ovreta-db.XXXXXX)
  echo "$sockdir" >"$dir/sockdir"
  "$bin" --no-defaults --datadir="$dir/data" --socket="$sockdir/mysqld.sock" --skip-networking \
    --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log" --user="$(id -un)" \
    --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=2 --innodb-flush-method=fsync --max-connections=500 \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci >/dev/null 2>&1 &
  local i
  for i in $(seq 1 120); do
    if mariadb-admin --no-defaults --socket="$sockdir/mysqld.sock" -uroot ping >/dev/null 2>&1; then
      export OVRETA_TEST_MYSQL_SOCKET="$sockdir/mysqld.sock"
      return 0
    fi
    sleep 0.5
  done
  echo "mariadb: server did not start; its log:" >&2
  tail -n 30 "$dir/error.log" >&2
  return 1
}

mariadb_stop() {
  local dir=$1
  [ -f "$dir/sockdir" ] || return 0
  local sockdir; sockdir=$(cat "$dir/sockdir")
  mariadb-admin --no-defaults --socket="$sockdir/mysqld.sock" -uroot shutdown >/dev/null 2>&1 || true
  if [ -f "$dir/mysqld.pid" ]; then
    local pid; pid=$(cat "$dir/mysqld.pid" 2>/dev/null || true)
    for _ in $(seq 1 40); do
      [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || break
      sleep 0.25
    done
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  fi
  rm -rf "$sockdir" "$dir/sockdir"
}
