#!/usr/bin/env python3
"""The board maker's update server as the update client meets it: HTTP/1.1 with keep-alive over
loopback, serving the files of a folder. A query string picks how the answer is written:

  (none)    200 with Content-Length, header and body in one write
  split     the header in two writes, cut inside its blank line, then the body
  lower     lower-case field names and "content-length:N" without a blank
  nolength  no Content-Length: the body runs until the server closes
  empty     Content-Length: 0
  gzip      the body gzip-compressed with Content-Encoding: gzip
  close     the body, then the connection is closed
  chunked   Transfer-Encoding: chunked
  huge      a Content-Length of 70,000,000, then a close

A file that is not there is 404 with a short body.
usage: update_server.py FOLDER PORT
"""
import gzip
import os
import socket
import sys
import threading
import time


def answer(conn, folder, target):
    path, _, mode = target.partition("?")
    local = os.path.normpath(os.path.join(folder, path.lstrip("/")))
    if not local.startswith(os.path.abspath(folder)) or not os.path.isfile(local):
        body = b"not here\n"
        conn.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
        return True
    with open(local, "rb") as f:
        body = f.read()
    if mode == "split":
        head = b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: keep-alive\r\n\r\n" % len(body)
        conn.sendall(head[:-3])
        time.sleep(0.02)
        conn.sendall(head[-3:])
        time.sleep(0.02)
        conn.sendall(body)
    elif mode == "lower":
        conn.sendall(b"HTTP/1.1 200 OK\r\ncontent-type: application/zip\r\ncontent-length:%d\r\n\r\n" % len(body) + body)
    elif mode == "nolength":
        conn.sendall(b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body)
        return False
    elif mode == "empty":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
    elif mode == "gzip":
        packed = gzip.compress(body)
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: %d\r\n\r\n" % len(packed) + packed)
    elif mode == "close":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % len(body) + body)
        return False
    elif mode == "chunked":
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n%x\r\n" % len(body) + body + b"\r\n0\r\n\r\n")
    elif mode == "huge":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 70000000\r\n\r\n" + body)
        return False
    else:
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: keep-alive\r\n\r\n" % len(body) + body)
    return True


def serve(conn, folder):
    pending = b""
    with conn:
        while True:
            while b"\r\n\r\n" not in pending:
                data = conn.recv(4096)
                if not data:
                    return
                pending += data
            head, _, pending = pending.partition(b"\r\n\r\n")
            request = head.split(b"\r\n")[0].decode("latin-1").split(" ")
            sys.stdout.write("%s %s\n" % (request[0], request[1] if len(request) > 1 else ""))
            sys.stdout.flush()
            if len(request) < 2 or not answer(conn, folder, request[1]):
                return


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(8)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, folder), daemon=True).start()


if __name__ == "__main__":
    main()
