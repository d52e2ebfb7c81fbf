#!/usr/bin/env python3
"""Writes the seeds of QV_Rpc_fuzz_rpc_message (seeds/rpc_message): a byte that picks the package
type (0 request, 1 response, 2 push) followed by a package body as the framework writes it, a
BSON document: a request with its command and parameters, an answer with its status first and
one with it last, a push whose parameters hold nested documents and an array, and a push whose
parameters are null."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def cstring(s):
    return s.encode() + b'\0'


def element(kind, name, value):
    return bytes([kind]) + cstring(name) + value


def document(elements):
    body = b''.join(elements)
    return struct.pack('<i', len(body) + 5) + body + b'\0'


def string(name, s):
    b = s.encode() + b'\0'
    return element(0x02, name, struct.pack('<i', len(b)) + b)


def int32(name, v):
    return element(0x10, name, struct.pack('<i', v))


def int64(name, v):
    return element(0x12, name, struct.pack('<q', v))


def double(name, v):
    return element(0x01, name, struct.pack('<d', v))


def sub(name, elements):
    return element(0x03, name, document(elements))


def array(name, values):
    return element(0x04, name, document([v(str(i)) for i, v in enumerate(values)]))


def null(name):
    return element(0x0A, name, b'')


def boolean(name, v):
    return element(0x08, name, bytes([1 if v else 0]))


seeds = {
    'request_login': b'\0' + document([
        string('cmd', 'login'),
        sub('params', [string('user', 'demo'), int32('type', 1), int64('seq', 42)]),
    ]),
    'response_status_last': b'\1' + document([
        sub('params', [double('price', 10.25), boolean('ok', True)]),
        int32('status', 0),
    ]),
    'response_status_first': b'\1' + document([
        int32('status', 3006),
        sub('params', [string('msg', 'refused')]),
    ]),
    'push_nested': b'\2' + document([
        string('cmd', 'orderRtn'),
        sub('params', [
            string('code', '600000.SH'),
            sub('order', [int64('id', 1001), double('qty', 100.0)]),
            array('fills', [lambda n: double(n, 5.01), lambda n: int32(n, 7), lambda n: string(n, 'x')]),
        ]),
    ]),
    'push_null_params': b'\2' + document([string('cmd', 'heartbeat'), null('params')]),
}

folder = os.path.join(here, 'seeds', 'rpc_message')
os.makedirs(folder, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)
