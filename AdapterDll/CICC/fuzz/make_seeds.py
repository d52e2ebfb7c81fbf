#!/usr/bin/env python3
"""Writes the seeds of QV_Adapter_CICC_fuzz_messages (seeds/messages): the body of a FIX 4.2
message as the gateway sends it, from its MsgType on (the harness puts BeginString and
BodyLength before it and the checksum after): a fill, a new order's report, a cancel reject,
a funds page and its last page, and a Hong Kong position answer. The harness keeps queries 0
to 9 open, the odd ones for positions."""
import os

here = os.path.dirname(os.path.abspath(__file__))


def body(msg_type, fields):
    header = [(35, msg_type), (49, 'CICCGW'), (56, 'QVTRADE'), (34, '2'), (52, '20240102-01:02:03')]
    return ''.join(f'{tag}={value}\x01' for tag, value in header + fields).encode()


def report(exec_type, status, exec_id):
    return [(37, 'O1'), (11, 'C1'), (17, exec_id), (20, '0'), (150, exec_type), (39, status),
            (55, '600000'), (207, 'XSSC'), (54, '1'), (38, '300'), (40, '2'), (32, '100'),
            (31, '10.5'), (151, '200'), (14, '100'), (6, '10.5'), (60, '20240102-01:30:45')]


seeds = {
    'fill': body('8', report('1', '1', 'E1')),
    'new-order': body('8', report('0', '0', 'E2')),
    'cancel-reject': body('9', [(37, 'O1'), (11, 'K1'), (41, 'C1'), (39, '0'), (434, '1'), (58, 'too late')]),
    'funds-page': body('UBR', [(8088, '2'), (912, 'N'), (15, 'CNY'), (8084, '125000.5')]),
    'funds-last': body('UBR', [(8088, '4'), (912, 'Y'), (15, 'HKD'), (8084, '0')]),
    'position-hk': body('UPR', [(8088, '3'), (912, 'Y'), (55, '00700'), (207, 'XHKG'), (704, '0'),
                                (705, '50'), (6, '320.2'), (15, 'HKD'), (151, '50')]),
}

folder = os.path.join(here, 'seeds', 'messages')
os.makedirs(folder, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)
