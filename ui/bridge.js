// The page side of the command transport, injected by the shell into the top frame of every page
// of its own scheme. The shell wraps this file in a function of `channelKey`, the view's key, which
// every message carries: inner frames see the message handler too, but not the key, and the shell
// answers no message without it.
// Arguments and answers cross as JSON text, so object members keep their order both ways.
// The shell answers every message with one string: "1" + the value's JSON text on success,
// "0" + the message text on failure.
'use strict';
if (window.vexamor) {
    return;
}
const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vexamor;
if (!channel) {
    return;
}
// Taken now, before any page script runs, so nothing the page changes later sees the key.
const post = channel.postMessage.bind(channel);
const parse = JSON.parse;
const stringify = JSON.stringify;

// Every message is written as a literal holding the key: a literal defines its members, so no
// setter planted on Object.prototype ever sees the key.
function send(message) {
    return post(message).then(function (answer) {
        const text = String(answer);
        if (text.charAt(0) === '1') {
            return parse(text.slice(1));
        }
        throw text.slice(1);
    });
}

function invoke(command, args) {
    let argsJson;
    try {
        argsJson = stringify(args === undefined ? {} : args);
    } catch (error) {
        return Promise.reject(String(error && error.message ? error.message : error));
    }
    return send({ key: channelKey, kind: 'invoke', command: String(command), args: argsJson });
}

// Links out of the application go to the desktop, and the view never starts loading them: a
// navigation it starts, even one the shell then refuses, may already connect to the link's host.
function handOutLink(event) {
    const target = event.target;
    const link = target && typeof target.closest === 'function' ? target.closest('a[href]') : null;
    if (!link || !/^(https?:|mailto:|tel:)/i.test(link.href)) {
        return;
    }
    event.preventDefault();
    send({ key: channelKey, kind: 'openLink', uri: String(link.href) }).catch(function () {});
}
document.addEventListener('click', handOutLink, true);
document.addEventListener('auxclick', handOutLink, true);

Object.defineProperty(window, 'vexamor', {
    value: Object.freeze({
        invoke: invoke,
        appInfo: function () { return send({ key: channelKey, kind: 'appInfo' }); },
        closeWindow: function () { return send({ key: channelKey, kind: 'closeWindow' }); },
        // Opens the report this page had written last with the desktop's PDF viewer.
        openReport: function () { return send({ key: channelKey, kind: 'openReport' }); }
    }),
    writable: false,
    configurable: false,
    enumerable: true
});
