#!/usr/bin/env python3
"""A crash-report sink on 127.0.0.1 for the upload tests.

Usage: upload_sink.py OUT STATUS...

Prints "port N" first, then answers one connection per STATUS with that status.
For each request it checks that Content-Length matches the body, parses the body
with the email package as multipart/form-data, and appends to OUT (bytes):
"request <length ok: 1|0> <Host value>\n", then per part "<name>\n<size>\n<value>\n".
"""
import email.parser
import email.policy
import socket
import sys


def read_request(peer):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = peer.recv(4096)
        if not chunk:
            return data, b""
        data += chunk
    head, body = data.split(b"\r\n\r\n", 1)
    headers = {}
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b": ")
        headers[name.decode("latin-1")] = value.decode("latin-1")
    wanted = int(headers.get("Content-Length", "0"))
    while len(body) < wanted:
        chunk = peer.recv(4096)
        if not chunk:
            break
        body += chunk
    return headers, body


def main():
    out, statuses = sys.argv[1], sys.argv[2:]
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    print("port", server.getsockname()[1], flush=True)
    for status in statuses:
        peer, _ = server.accept()
        headers, body = read_request(peer)
        length_ok = int(headers.get("Content-Length", "-1")) == len(body)
        message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
            b"Content-Type: " + headers.get("Content-Type", "").encode("latin-1") + b"\r\n\r\n" + body)
        fields = []
        for part in message.iter_parts():
            name = part.get_param("name", header="content-disposition")
            fields.append([name, part.get_payload(decode=True)])
        with open(out, "ab") as log:
            log.write(f"request {int(length_ok)} {headers.get('Host', '')}\n".encode("latin-1"))
            for name, value in fields:
                log.write(name.encode("latin-1") + b"\n" + str(len(value)).encode() + b"\n" + value + b"\n")
        reason = "OK" if status == "200" else "Error"
        peer.sendall(f"HTTP/1.1 {status} {reason}\r\nContent-Length: 0\r\n\r\n".encode())
        peer.close()


main()
