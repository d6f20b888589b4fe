// The page side of the command transport, injected by the shell into every page of its own scheme.
// Arguments and answers cross as JSON text, so object members keep their order both ways.
// The shell answers every message with one string: "1" + the value's JSON text on success,
// "0" + the message text on failure.
(function () {
    'use strict';
    if (window.vexamor) {
        return;
    }
    const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vexamor;
    if (!channel) {
        return;
    }

    function send(message) {
        return channel.postMessage(message).then(function (answer) {
            const text = String(answer);
            if (text.charAt(0) === '1') {
                return JSON.parse(text.slice(1));
            }
            throw text.slice(1);
        });
    }

    function invoke(command, args) {
        let argsJson;
        try {
            argsJson = JSON.stringify(args === undefined ? {} : args);
        } catch (error) {
            return Promise.reject(String(error && error.message ? error.message : error));
        }
        return send({ kind: 'invoke', command: String(command), args: argsJson });
    }

    Object.defineProperty(window, 'vexamor', {
        value: Object.freeze({
            invoke: invoke,
            appInfo: function () { return send({ kind: 'appInfo' }); },
            closeWindow: function () { return send({ kind: 'closeWindow' }); }
        }),
        writable: false,
        configurable: false,
        enumerable: true
    });
})();
