#!/bin/sh
# Runs a command in a network namespace of its own, so that the demo build's fixed loopback ports
# (8787, 8788, 8789) belong to this one test file and the files can run side by side. Inside:
# loopback, and a veth pair whose two ends both stay inside, because with loopback alone Chromium
# and WebKitGTK count themselves offline, with a default route over it, because GLib's network
# monitor (the web view's online flag) wants one. Nothing leaves the namespace. Needs root;
# tests/CMakeLists.txt tries it once at configure time and otherwise lets the files take turns on
# the ports.
#
# The network must be settled before the command starts: Chromium cancels the requests under way
# (net::ERR_NETWORK_CHANGED) whenever an address or link changes. So the veth ends get no IPv6
# addresses (their link-local ones would appear a second or two later, after duplicate address
# detection), and the command starts once the kernel reports both ends up, which it does a moment
# after they are switched on.
set -eu
PATH=/usr/sbin:/sbin:$PATH
export PATH
exec unshare --net -- /bin/sh -euc '
  ip link set lo up
  if [ -e /proc/sys/net/ipv6/conf/default/disable_ipv6 ]; then echo 1 > /proc/sys/net/ipv6/conf/default/disable_ipv6; fi
  ip link add qv0 type veth peer name qv1
  ip addr add 10.77.0.1/24 dev qv0
  ip addr add 10.77.0.2/24 dev qv1
  ip link set qv0 up
  ip link set qv1 up
  ip route add default dev qv0
  versuche=0
  until ip -o link show qv0 | grep -q "state UP" && ip -o link show qv1 | grep -q "state UP"; do
    versuche=$((versuche + 1))
    if [ "$versuche" -gt 1200 ]; then echo "eigenes-netz: the veth pair was not up within 60 s" >&2; exit 1; fi
    sleep 0.05
  done
  exec "$@"
' eigenes-netz "$@"
