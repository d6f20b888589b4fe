// The `ui` helper of UI scenarios, injected by vexamor-ui-driver (never by vexamor) into every page.
// In-page helpers act as a user would; outside helpers go to the driver over its own channel.
(function () {
    'use strict';
    const channel = window.webkit && window.webkit.messageHandlers &&
        window.webkit.messageHandlers.vexamorDriver;

    function outside(op, args) {
        if (!channel) {
            return Promise.reject(new Error('the UI driver channel is not available in this page'));
        }
        return channel.postMessage(JSON.stringify(Object.assign({ op: op }, args)))
            .then(function (answer) {
                const text = String(answer);
                if (text.charAt(0) === '1') {
                    return JSON.parse(text.slice(1));
                }
                throw new Error(text.slice(1));
            });
    }

    function element(id) {
        const found = document.getElementById(id);
        if (!found) {
            throw new Error('no element with id "' + id + '"');
        }
        return found;
    }

    let moduleRequests = 0;

    // Scenarios run as plain functions, which cannot import(); an inline module script imports
    // for them and hands the namespace back in an event.
    function pageModule(path) {
        return new Promise(function (resolve, reject) {
            const id = 'module-' + (++moduleRequests);
            const script = document.createElement('script');
            function handOver(event) {
                if (event.detail.id !== id) {
                    return;
                }
                document.removeEventListener('vexamor-ui-module', handOver);
                script.remove();
                if (event.detail.error !== undefined) {
                    reject(new Error('cannot import ' + path + ': ' + event.detail.error));
                    return;
                }
                resolve(event.detail.module);
            }
            document.addEventListener('vexamor-ui-module', handOver);
            const send = 'document.dispatchEvent(new CustomEvent("vexamor-ui-module", { detail: ';
            script.type = 'module';
            script.textContent = 'import(' + JSON.stringify(new URL(path, document.baseURI).href) + ')' +
                '.then((module) => ' + send + '{ id: ' + JSON.stringify(id) + ', module } })),' +
                ' (error) => ' + send + '{ id: ' + JSON.stringify(id) + ', error: String(error) } })));';
            document.head.appendChild(script);
        });
    }

    const ui = {
        async set(id, value) {
            const field = element(id);
            field.focus();
            if (field.type === 'checkbox' || field.type === 'radio') {
                field.checked = Boolean(value);
            } else {
                field.value = String(value);
            }
            field.dispatchEvent(new Event('input', { bubbles: true }));
            field.dispatchEvent(new Event('change', { bubbles: true }));
            field.blur();
        },
        async click(id) {
            const target = element(id);
            if (typeof target.focus === 'function') {
                target.focus();
            }
            target.click();
        },
        async waitFor(condition, ms) {
            // Scenarios wait on state, not on time: the default bound only turns a state that never
            // comes into a message before the driver's own limit ends the run.
            const limit = ms === undefined ? 30000 : ms;
            const end = Date.now() + limit;
            for (;;) {
                let value;
                try {
                    value = await condition();
                } catch (error) {
                    value = undefined;
                }
                if (value) {
                    return value;
                }
                if (Date.now() > end) {
                    // The condition's own text says which of a scenario's waits it was.
                    throw new Error('waitFor: condition not met within ' + limit + ' ms: ' + String(condition));
                }
                await new Promise(function (resolve) { setTimeout(resolve, 25); });
            }
        },
        sleep(ms) {
            return new Promise(function (resolve) { setTimeout(resolve, ms); });
        },
        module: pageModule,
        menu(menuId, label) { return outside('menu', { id: menuId, label: label || '' }); },
        key(name, label) { return outside('key', { name: name, label: label || '' }); },
        windows() { return outside('windows', {}); },
        eval(label, js) { return outside('eval', { label: label, js: String(js) }); },
        snapshot(label, path) { return outside('snapshot', { label: label, path: path }); },
        screenshot(path) { return outside('screenshot', { path: path }); },
        closeWindow(label) { return outside('closeWindow', { label: label }); },
        // A scenario's soft checks: each mismatch (compared as JSON) is kept in `problems`, so one
        // run names every difference; the scenario fails at its end when there are any.
        checks() {
            const problems = [];
            return {
                problems: problems,
                check(what, actual, expected) {
                    const a = JSON.stringify(actual);
                    const e = JSON.stringify(expected);
                    if (a !== e) problems.push(what + ': got ' + a + ', expected ' + e);
                },
            };
        },
        // Expected texts are typed with the decimal point; Croatian's screen and report write a
        // comma between two digits. pointNumbers undoes that, to compare with the log's numbers.
        croatianNumbers(text) { return String(text).replace(/(\d)\.(?=\d)/g, '$1,'); },
        pointNumbers(text) { return String(text).replace(/(\d),(?=\d)/g, '$1.'); },
        // What the build says the application is (configured from project() at build time).
        build: Object.freeze({ name: '@VEXAMOR_PRODUCT_NAME@', version: '@PROJECT_VERSION@' })
    };

    Object.defineProperty(window, '__vexamorUi', { value: Object.freeze(ui) });
})();
